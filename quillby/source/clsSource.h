// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillby/source/Recordset.h"

namespace quillby {

// The record source of the address-card program: owns the one record set of card
// records, fills it from record text and writes it back out, and hands it to every
// consumer that binds to it. Not copyable, not movable.
class clsSource {
 public:
  clsSource() = default;
  // Termination: closes `rs` if it is open and drops it; every failure is ignored.
  ~clsSource();
  clsSource(const clsSource&) = delete;
  clsSource& operator=(const clsSource&) = delete;

  // The card records: none until the first SetData, replaced by every SetData.
  std::shared_ptr<Recordset> rs;

  // Builds a new record set from the record text `xml` (left unchanged): closes the old
  // one if it is open, numbers the rows 0, 1, 2, … in text order from a 16-bit counter,
  // takes strName, strAddr, strTel and strFax from the records (never their id), then
  // makes the first row current (no row for an empty set). Raises the loader's error for
  // a text it cannot load, and error 6 (overflow) once the row with id 32767 is stored
  // (a text of more than 32,767 records); `rs` then holds the rows stored so far, with no
  // row made current.
  void SetData(const std::string& xml);

  // The record set as record text: strName, strAddr, strTel and strFax of every row in
  // order (no id; a null value gives empty text), each record followed by a new one, so
  // n rows give n + 1 records, the last empty. Leaves the record set at EOF. Empty text
  // when there is no record set.
  // A failed export is not passed off as a success: only the failure of MoveFirst on an
  // empty record set is ignored; any other failure (a closed record set included) is
  // raised instead of skipped.
  std::string GetData();

  // One text field of a committed card: its field name and its new value.
  struct FieldValue {
    std::string_view name;
    std::string_view value;
  };

  // Takes a committed update of one card: writes `values` into the row whose id is `lngId`,
  // through a clone, and puts the current row back in its place, so bound consumers show the
  // new values when it was the changed row. No id, or one that matches no row, changes no
  // row. Raises the record set's error for an unknown field name or a value that does not
  // fit its field.
  void ApplyCommit(std::optional<std::int32_t> lngId, std::span<const FieldValue> values);

  // The data-member request of a binding consumer: `rs`, whatever member name is asked
  // for (the empty name included); none while there is no record set.
  std::shared_ptr<Recordset> GetDataMember(std::string_view DataMember) const;
};

}  // namespace quillby
