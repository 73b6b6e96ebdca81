// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "corvalen/Error.h"
#include "quillby/source/Recordset.h"
#include "tests/corvalen/VariantPrinter.h"

namespace quillby::testing {

// An open record set with the card schema and `rows` rows: id = row index, strName
// "name<i>", strAddr "addr<i>", the rest left null.
inline std::shared_ptr<Recordset> MakeCards(int rows) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("id", adInteger, 0, adFldUnspecified);
  rs->Fields().Append("strName", adBSTR, 255, adFldUnspecified);
  rs->Fields().Append("strAddr", adBSTR, 255, adFldUnspecified);
  rs->Fields().Append("strTel", adBSTR, 15, adFldUnspecified);
  rs->Fields().Append("strFax", adBSTR, 15, adFldUnspecified);
  rs->CursorType(adOpenStatic);
  rs->LockType(adLockOptimistic);
  rs->Open();
  for (int i = 0; i < rows; ++i) {
    rs->AddNew();
    rs->Fields().Item("id").Value(i);
    rs->Fields().Item("strName").Value("name" + std::to_string(i));
    rs->Fields().Item("strAddr").Value("addr" + std::to_string(i));
    rs->Update();
  }
  if (rows > 0) rs->MoveFirst();
  return rs;
}

// The error number that `action` raises, or 0 when it raises nothing.
inline std::int32_t ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const corvalen::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace quillby::testing
