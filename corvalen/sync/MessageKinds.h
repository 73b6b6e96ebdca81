// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::MessageKinds, the kinds of message a host takes.

#include <cstdint>

namespace corvalen {

/// The kinds of message a host takes, by Msg: bit Msg of `bits` for a Msg of 0 to 31,
/// `others` for any other Msg. By default every kind.
struct MessageKinds {
  std::uint32_t bits = ~std::uint32_t{0};  ///< bit Msg set: a Msg of 0 to 31 is taken
  bool others = true;                      ///< any Msg below 0 or above 31 is taken

  /// Whether a message of kind Msg is taken.
  constexpr bool Has(std::int32_t Msg) const {
    return Msg >= 0 && Msg < 32 ? (bits >> Msg & 1U) != 0 : others;
  }
};

}  // namespace corvalen
