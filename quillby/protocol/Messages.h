// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quillby {

// Message kinds (`Msg` of a broadcast). `Pram2` is 0 in every message.
inline constexpr std::int32_t MSG_UPDATE = 1;         // Param1: a phase; payload: whole card
inline constexpr std::int32_t MSG_DETAIL_CLOSED = 2;  // Param1: a screen kind; payload: id only
inline constexpr std::int32_t MSG_FIND_DETAIL = 3;    // Param1: 0; payload: whole card
inline constexpr std::int32_t MSG_SELECT = 4;         // Param1: 0; payload: whole card
inline constexpr std::int32_t MSG_CLOSE_ALL = 5;      // Param1: 0; payload: id only

// Phases of MSG_UPDATE (`Param1`).
inline constexpr std::int32_t PHASE_ASK = 0;     // may any screen object? Cancel is a veto
inline constexpr std::int32_t PHASE_COMMIT = 1;  // apply the new values

// Screen kinds of MSG_DETAIL_CLOSED (`Param1`) and of an update screen's opener.
inline constexpr std::int32_t KIND_DETAIL = 0;
inline constexpr std::int32_t KIND_LINKED_DETAIL = 1;

}  // namespace quillby
