#include "quillby/protocol/CardPayload.h"

#include <charconv>

#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace quillby {

std::string CardPayload(const Card& card) {
  corvalen::XMLPropertyLoader loader;
  loader.Prop("id", card.id);
  loader.Prop("strName", card.strName);
  loader.Prop("strAddr", card.strAddr);
  loader.Prop("strTel", card.strTel);
  loader.Prop("strFax", card.strFax);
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
  card.id = loader.Prop("id");
  card.strName = loader.Prop("strName");
  card.strAddr = loader.Prop("strAddr");
  card.strTel = loader.Prop("strTel");
  card.strFax = loader.Prop("strFax");
  return card;
}

bool IsSameCard(std::string_view shownId, std::string_view payloadId) {
  return shownId == payloadId;
}

std::optional<std::int32_t> ListRowId(std::string_view payloadId) {
  const auto first = payloadId.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = payloadId.find_last_not_of(" \t");
  std::string_view digits = payloadId.substr(first, last - first + 1);
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool IsSameListRow(std::int32_t rowId, std::string_view payloadId) {
  const auto id = ListRowId(payloadId);
  return id && *id == rowId;
}

}  // namespace quillby
