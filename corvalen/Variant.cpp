// SPDX-License-Identifier: MIT
#include "corvalen/Variant.h"

#include <charconv>
#include <limits>

#include "corvalen/Error.h"

namespace corvalen {

namespace {

template <typename T>
std::string ToChars(T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 64 characters hold every integer and the shortest form of every double.
  return std::string(buffer, end);
}

}  // namespace

void Variant::RaiseTypeMismatch() { throw Error(ErrTypeMismatch, "型が一致しません。"); }

std::string Variant::Text() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(Null) const { return {}; }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(std::int64_t v) const { return ToChars(v); }
    std::string operator()(std::uint64_t v) const { return ToChars(v); }
    std::string operator()(double v) const {
      if (v != v) return "nan";
      if (v == std::numeric_limits<double>::infinity()) return "inf";
      if (v == -std::numeric_limits<double>::infinity()) return "-inf";
      return ToChars(v);
    }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, m_value);
}

std::int64_t Variant::UnsignedAsInteger() const {
  if (const auto* v = std::get_if<std::int64_t>(&m_value)) return *v;
  if (const auto* v = std::get_if<std::uint64_t>(&m_value)) {
    if (*v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw Error(ErrOverflow, "オーバーフローしました。");
    }
    return static_cast<std::int64_t>(*v);
  }
  RaiseTypeMismatch();
}

// AsInteger is inline since 1.2; programs built on 1.1 call it out of line, under its own
// symbol, which therefore stays exported as another name of UnsignedAsInteger (same arguments,
// same result, any kind of value). This file never calls AsInteger, so it emits no inline copy
// that would clash with the name.
asm(".globl _ZNK8corvalen7Variant9AsIntegerEv\n"
    ".type _ZNK8corvalen7Variant9AsIntegerEv, @function\n"
    ".set _ZNK8corvalen7Variant9AsIntegerEv, _ZNK8corvalen7Variant17UnsignedAsIntegerEv\n");

double Variant::AsDouble() const {
  if (const auto* v = std::get_if<double>(&m_value)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&m_value)) return static_cast<double>(*v);
  if (const auto* v = std::get_if<std::uint64_t>(&m_value)) return static_cast<double>(*v);
  RaiseTypeMismatch();
}

void Variant::ReplaceText(std::string_view text) {
  if (auto* held = std::get_if<std::string>(&m_value)) {
    if (text.empty()) {
      held->clear();
    } else {
      held->assign(text);
    }
  } else {
    m_value.emplace<std::string>(text);
  }
}

}  // namespace corvalen
