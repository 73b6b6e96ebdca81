// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quillby {

// Error numbers the record set raises (as corvalen::Error); callers such as the record
// source tell the errors apart by them.
inline constexpr std::int32_t ErrArgument = 3001;         // wrong type, out of range, conflict
inline constexpr std::int32_t ErrNoCurrentRecord = 3021;  // BOF or EOF, no current row
inline constexpr std::int32_t ErrIllegalOperation = 3219;
inline constexpr std::int32_t ErrItemNotFound = 3265;
inline constexpr std::int32_t ErrObjectInCollection = 3367;
inline constexpr std::int32_t ErrObjectClosed = 3704;
inline constexpr std::int32_t ErrObjectOpen = 3705;
inline constexpr std::int32_t ErrTypeMismatch = 13;

// The sources the record set's errors name.
inline constexpr const char* kSourceRecordset = "ADODB.Recordset";
inline constexpr const char* kSourceField = "ADODB.Field";
inline constexpr const char* kSourceFields = "ADODB.Fields";

// Throws corvalen::Error `number` from `source` with the record set's description of it.
[[noreturn]] void RaiseRecordsetError(std::int32_t number, const char* source);

}  // namespace quillby
