// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "quillby/protocol/CardPayload.h"

namespace quillby {

// A received payload read as a card, or none when the text cannot be loaded: a receiving
// screen whose handling of the message needs the card then ignores the message, which
// counts as accepting it. Reading the text the previous call read costs no new parse (every
// screen of one broadcast reads the same payload).
std::optional<Card> TryReadCardPayload(std::string_view delivery);

}  // namespace quillby
