#pragma once

#include <optional>
#include <string_view>

#include "quillby/protocol/CardPayload.h"

namespace quillby {

// A received payload read as a card, or none when the text cannot be loaded: the
// receiving screen then ignores the message, which counts as accepting it.
std::optional<Card> TryReadCardPayload(std::string_view delivery);

}  // namespace quillby
