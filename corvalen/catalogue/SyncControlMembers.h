// SPDX-License-Identifier: MIT
#pragma once

// The parameter lists of SyncEvent and of the event Corvalen: the one place their kinds and
// order are written. The catalogue publishes them, and the SyncControl adapter checks and
// settles its calls by them. Private to the library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "corvalen/Variant.h"
#include "corvalen/catalogue/MemberIds.h"
#include "corvalen/catalogue/TypeInfo.h"
#include "corvalen/sync/SinkFrame.h"

namespace corvalen::detail {

inline constexpr std::array<ParamInfo, 6> kSyncEventParams{{
    {"pHandle", ValueType::Int32, false},
    {"Msg", ValueType::Int32, false},
    {"Param1", ValueType::Int32, false},
    {"Pram2", ValueType::Int32, false},
    {"Delivery", ValueType::Text, false},
    {"Collect", ValueType::Text, true},
}};

inline constexpr std::array<ParamInfo, 7> kCorvalenParams{{
    {"Handle", ValueType::Int32, false},
    {"Msg", ValueType::Int32, false},
    {"Param1", ValueType::Int32, false},
    {"Pram2", ValueType::Int32, false},
    {"Delivery", ValueType::Text, false},
    {"Collect", ValueType::Text, true},
    {"Cancel", ValueType::Bool, true},
}};

// The kind a value of a declared type is held in once converted.
constexpr Variant::Kind HeldKind(ValueType type) {
  switch (type) {
    case ValueType::Text:
      return Variant::Kind::Text;
    case ValueType::Int16:
    case ValueType::Int32:
      return Variant::Kind::Integer;
    case ValueType::Bool:
      return Variant::Kind::Bool;
    default:
      return Variant::Kind::Empty;
  }
}

// The frame the hub fills for a sink is the event's parameter list, in its order and kinds.
constexpr bool FrameFollowsEvent() {
  if (kCorvalenParams.size() != kSinkArguments) return false;
  for (std::size_t i = 0; i < kSinkArguments; ++i) {
    if (HeldKind(kCorvalenParams[i].type) != kSinkKinds[i]) return false;
  }
  return kCorvalenParams[kSinkCollect].byRef && kCorvalenParams[kSinkCancel].byRef;
}
static_assert(FrameFollowsEvent(), "the sinks' frame must follow the event's parameter list");

// SyncEvent passes the event's first six parameters through, in the same kinds.
constexpr bool EventFollowsSyncEvent() {
  for (std::size_t i = 0; i < kSyncEventParams.size(); ++i) {
    if (kSyncEventParams[i].type != kCorvalenParams[i].type ||
        kSyncEventParams[i].byRef != kCorvalenParams[i].byRef) {
      return false;
    }
  }
  return true;
}
static_assert(EventFollowsSyncEvent(), "SyncEvent's arguments are the event's first ones");

// Whether a value already is what an argument of `type` becomes: converting it would only copy
// it. An integer held unsigned is converted, so the member sees it held signed.
template <ValueType type>
bool AsDeclared(const Variant& value) noexcept {
  if constexpr (type == ValueType::Int32) {
    return value.HoldsSigned(std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max());
  } else if constexpr (type == ValueType::Int16) {
    return value.HoldsSigned(std::numeric_limits<std::int16_t>::min(),
                             std::numeric_limits<std::int16_t>::max());
  } else if constexpr (type == ValueType::Text || type == ValueType::Bool) {
    return value.Type() == HeldKind(type);
  } else {
    return true;
  }
}

// Whether every argument has the type its parameter declares. The ranges of the Int32
// arguments are tested at once: a value offset by 2^31 fits in 32 bits exactly when it is in
// range.
template <const auto& params, std::size_t... I>
bool AllAsDeclared(const Variant* args, std::index_sequence<I...>) noexcept {
  constexpr std::uint64_t kOffset = std::uint64_t{1} << 31;
  std::uint64_t offsetInt32s = 0;
  const bool kinds = ([&] {
    if constexpr (params[I].type == ValueType::Int32) {
      if (!args[I].HoldsSigned(std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max())) {
        return false;
      }
      offsetInt32s |= static_cast<std::uint64_t>(args[I].AsInteger()) + kOffset;
      return true;
    } else {
      return AsDeclared<params[I].type>(args[I]);
    }
  }() && ...);
  return kinds && (offsetInt32s >> 32) == 0;
}

// Converts each by-reference argument that is not of its declared type with `coerce`.
template <const auto& params, class Coerce, std::size_t... I>
void SettleByRef(Variant* args, const Coerce& coerce, std::index_sequence<I...>) {
  (
      [&] {
        if constexpr (params[I].byRef) {
          if (!AsDeclared<params[I].type>(args[I])) args[I] = coerce(args[I], params[I].type);
        }
      }(),
      ...);
}

}  // namespace corvalen::detail
