// SPDX-License-Identifier: MIT
#include "quillby/protocol/Payload.h"

#include <string>

#include "corvalen/Error.h"

namespace quillby {

namespace {

// The last text read and what it read as; one per thread, as each thread has its own hub.
struct LastReading {
  bool done = false;
  std::string text;
  std::optional<Card> card;
};

}  // namespace

std::optional<Card> TryReadCardPayload(std::string_view delivery) {
  thread_local LastReading last;
  if (last.done && last.text == delivery) return last.card;
  std::optional<Card> card;
  try {
    card = ReadCardPayload(delivery);
  } catch (const corvalen::Error&) {
  }
  last.done = false;  // stays unset if the copies below run out of memory
  last.text.assign(delivery);
  last.card = card;
  last.done = true;
  return card;
}

}  // namespace quillby
