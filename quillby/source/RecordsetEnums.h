// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quillby {

// The record set's constants; the numbers are the ones callers pass and compare.
enum DataTypeEnum : std::int32_t {
  adInteger = 3,  // 32-bit signed integer
  adBSTR = 8,     // text
  adChar = 129,
  adWChar = 130,
  adVarChar = 200,
  adVarWChar = 202,
};
enum FieldAttributeEnum : std::int32_t { adFldUnspecified = -1 };
enum CursorTypeEnum : std::int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};
enum LockTypeEnum : std::int32_t {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum CommandTypeEnum : std::int32_t { adCmdUnspecified = -1 };
enum ObjectStateEnum : std::int32_t { adStateClosed = 0, adStateOpen = 1 };
enum EditModeEnum : std::int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum SearchDirectionEnum : std::int32_t { adSearchBackward = -1, adSearchForward = 1 };
enum PositionEnum : std::int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

}  // namespace quillby
