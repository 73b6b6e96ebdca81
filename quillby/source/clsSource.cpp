// SPDX-License-Identifier: MIT
#include "quillby/source/clsSource.h"

#include <cstdint>
#include <limits>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace quillby {

namespace {

// The four text fields, in the order records and rows carry them.
constexpr const char* kTextFields[] = {"strName", "strAddr", "strTel", "strFax"};

}  // namespace

clsSource::~clsSource() {
  try {
    if (rs && rs->State() == adStateOpen) rs->Close();
  } catch (...) {
    // Termination ignores every failure, a bound consumer's included.
  }
  rs.reset();
}

void clsSource::SetData(const std::string& xml) {
  if (rs && rs->State() == adStateOpen) rs->Close();
  rs = std::make_shared<Recordset>();
  Recordset& set = *rs;
  set.Fields().Append("id", adInteger, 0, adFldUnspecified);
  set.Fields().Append("strName", adBSTR, 255, adFldUnspecified);
  set.Fields().Append("strAddr", adBSTR, 255, adFldUnspecified);
  set.Fields().Append("strTel", adBSTR, 15, adFldUnspecified);
  set.Fields().Append("strFax", adBSTR, 15, adFldUnspecified);
  set.CursorType(adOpenStatic);
  set.LockType(adLockOptimistic);
  set.Open(adOpenUnspecified, adLockUnspecified, adCmdUnspecified);

  corvalen::XMLPropertyLoader loader;
  loader.XML(xml);

  // Field handles stay valid for the life of the record set; looking the names up once
  // keeps the walk as cheap as the loader's own.
  Field id = set.Fields().Item("id");
  Field text[] = {set.Fields().Item(kTextFields[0]), set.Fields().Item(kTextFields[1]),
                  set.Fields().Item(kTextFields[2]), set.Fields().Item(kTextFields[3])};
  std::int16_t counter = 0;
  while (!loader.Eof()) {
    set.AddNew();
    id.Value(counter);
    for (int i = 0; i < 4; ++i) text[i].Value(loader.Prop(kTextFields[i]));
    set.Update();
    if (counter == std::numeric_limits<std::int16_t>::max()) {
      throw corvalen::Error(corvalen::ErrOverflow, "オーバーフローしました。");
    }
    ++counter;
    loader.MoveNext();
  }

  try {
    set.MoveFirst();
  } catch (const corvalen::Error&) {
    // An empty record set has no first row.
  }
}

std::string clsSource::GetData() {
  if (!rs) return {};
  Recordset& set = *rs;
  try {
    set.MoveFirst();
  } catch (const corvalen::Error& e) {
    const bool emptySet =
        e.Number() == ErrNoCurrentRecord && set.State() == adStateOpen && set.RecordCount() == 0;
    if (!emptySet) throw;
  }
  corvalen::XMLPropertyLoader loader;
  loader.XML("");
  Field text[] = {set.Fields().Item(kTextFields[0]), set.Fields().Item(kTextFields[1]),
                  set.Fields().Item(kTextFields[2]), set.Fields().Item(kTextFields[3])};
  while (!set.Eof()) {
    for (int i = 0; i < 4; ++i) loader.Prop(kTextFields[i], text[i].Value().Text());
    loader.AddData();
    set.MoveNext();
  }
  return loader.XML();
}

void clsSource::ApplyCommit(std::optional<std::int32_t> lngId, std::span<const FieldValue> values) {
  Recordset& set = *rs;
  const std::shared_ptr<Recordset> rsClone = set.Clone(adLockUnspecified);
  // An id that is no 32-bit number matches no row (and is no criteria Find accepts).
  if (lngId) {
    rsClone->Find("id=" + std::to_string(*lngId), 0, adSearchForward);
    if (!rsClone->Eof() && rsClone->Fields().Item("id").Value().AsInteger() == *lngId) {
      for (const FieldValue& field : values) {
        rsClone->Fields().Item(field.name).Value(field.value);
      }
      set.AbsolutePosition(set.AbsolutePosition());
    }
  }
  rsClone->Update();
  rsClone->Close();
}

std::shared_ptr<Recordset> clsSource::GetDataMember(std::string_view) const { return rs; }

}  // namespace quillby
