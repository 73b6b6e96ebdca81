// SPDX-License-Identifier: MIT
#include "quillby/protocol/CardPayload.h"

#include <limits>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "quillby/text/AsciiText.h"

namespace quillby {

// Writing and reading both walk kCardFields, so a field added to that table takes part in both.
// Its order there is the order in which the properties are set.
std::string CardPayload(const Card& card) {
  corvalen::XMLPropertyLoader loader;
  for (const CardField& field : kCardFields) loader.Prop(field.name, card.*field.value);
  return loader.XML();
}

std::string IdPayload(std::string_view id) {
  corvalen::XMLPropertyLoader loader;
  loader.Prop("id", id);
  return loader.XML();
}

Card ReadCardPayload(std::string_view delivery) {
  corvalen::XMLPropertyLoader loader;
  loader.XML(delivery);
  Card card;
  for (const CardField& field : kCardFields) card.*field.value = loader.Prop(field.name);
  return card;
}

namespace {

// The last text read and what it read as (null: not a card); one per thread, as each thread
// has its own hub.
struct LastReading {
  // Tells an unused cache from one holding an empty text. Without it, an empty first delivery
  // would match the default text and return null unparsed.
  bool done = false;
  std::string text;
  std::shared_ptr<const Card> card;
};

}  // namespace

// Failures are remembered too: a text that is not a card stores null, so repeating it costs no
// second parse. Only the last text is kept, so alternating between two payloads parses every time.
std::shared_ptr<const Card> TryReadSharedCardPayload(std::string_view delivery) {
  thread_local LastReading last;
  if (last.done && last.text == delivery) return last.card;
  std::shared_ptr<const Card> card;
  try {
    card = std::make_shared<const Card>(ReadCardPayload(delivery));
  } catch (const corvalen::Error&) {
  }
  last.done = false;  // stays unset if the copy below runs out of memory
  last.text.assign(delivery);
  last.card = card;
  last.done = true;
  return card;
}

std::optional<Card> TryReadCardPayload(std::string_view delivery) {
  if (const std::shared_ptr<const Card> card = TryReadSharedCardPayload(delivery)) return *card;
  return std::nullopt;
}

bool IsSameCard(std::string_view shownId, std::string_view payloadId) {
  return shownId == payloadId;
}

std::optional<std::int32_t> ListRowId(std::string_view payloadId) {
  std::int64_t value = 0;
  // The range is checked in 64 bits before narrowing. Otherwise "4294967297" would wrap to 1 and
  // match row 1.
  if (ReadDecimalInteger(TrimBlanks(payloadId), value) != IntegerReading::Integer ||
      value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

bool IsSameListRow(std::int32_t rowId, std::string_view payloadId) {
  const auto id = ListRowId(payloadId);
  return id && *id == rowId;
}

}  // namespace quillby
