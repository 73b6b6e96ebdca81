/*
 * Reads a delivery as a card and turns a corvalen::Error into an empty optional, while other
 * exceptions pass through.
 */
#include "quillby/screens/Payload.h"

#include "corvalen/Error.h"

namespace quillby {

std::optional<Card> TryReadCardPayload(std::string_view delivery) {
  try {
    return ReadCardPayload(delivery);
  } catch (const corvalen::Error&) {
    return std::nullopt;
  }
}

}  // namespace quillby
