// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// One card as the screens show and send it: every value is text.
struct Card {
  std::string id;
  std::string strName;
  std::string strAddr;
  std::string strTel;
  std::string strFax;

  friend bool operator==(const Card&, const Card&) = default;
};

// One field of a card: its property name in payloads and records, and its member.
struct CardField {
  std::string_view name;
  std::string Card::*value;
};

// The five fields in the order payloads write them and the screens' boxes Text0 to Text4
// show them.
inline constexpr std::array<CardField, 5> kCardFields{{
    {"id", &Card::id},
    {"strName", &Card::strName},
    {"strAddr", &Card::strAddr},
    {"strTel", &Card::strTel},
    {"strFax", &Card::strFax},
}};

// The payload of a whole-card message: the record text of a fresh property loader on
// which id, strName, strAddr, strTel and strFax were set, in that order.
std::string CardPayload(const Card& card);

// The payload of MSG_DETAIL_CLOSED and MSG_CLOSE_ALL: a record with the id alone.
std::string IdPayload(std::string_view id);

// Reads a received payload into a card; a field the payload lacks reads as empty text.
// Raises the loader's error (corvalen::Error) when the text cannot be loaded.
Card ReadCardPayload(std::string_view delivery);

// A received payload read as a card, or none when the text cannot be loaded: a receiving
// screen whose handling of the message needs the card then ignores the message, which
// counts as accepting it. Reading the text the previous call read costs no new parse (every
// screen of one broadcast reads the same payload).
std::optional<Card> TryReadCardPayload(std::string_view delivery);
// The same reading without a copy of the card for each reader (null: none): the card a
// caller holds stays as it is whatever is read after it.
std::shared_ptr<const Card> TryReadSharedCardPayload(std::string_view delivery);

// Whether a detail, linked detail or update screen showing `shownId` takes a payload
// whose id is `payloadId` as its own card: exact text equality ("01" is not "1").
bool IsSameCard(std::string_view shownId, std::string_view payloadId);

// The list screen's reading of a payload id: a signed 32-bit decimal integer, blanks
// around it allowed; none for any other text (empty, a fraction, letters, out of range),
// which then matches no row.
std::optional<std::int32_t> ListRowId(std::string_view payloadId);

// Whether the list screen's row with the integer id `rowId` is the card of `payloadId`
// ("01" and "1" both match row 1).
bool IsSameListRow(std::int32_t rowId, std::string_view payloadId);

}  // namespace quillby
