// SPDX-License-Identifier: MIT
#include "quillby/text/AsciiText.h"

#include <algorithm>
#include <charconv>

namespace quillby {

// Compares, trims and reads text by fixed ASCII rules, whatever the locale. The functions share no
// state, and the trimmed text is a view into the caller's characters, so it must not outlive them.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

IntegerReading ReadDecimalInteger(std::string_view text, std::int64_t& out) {
  // from_chars takes '-' but not '+'; "+-1" must not pass as -1.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return IntegerReading::NotAnInteger;
  }
  if (text.empty()) return IntegerReading::NotAnInteger;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars consumes all the digits even when they overflow, so this test can come first:
  // 99999999999999999999 gets past it and is OutOfRange, while the same digits followed by x are
  // NotAnInteger.
  if (end != text.data() + text.size()) return IntegerReading::NotAnInteger;
  if (ec == std::errc::result_out_of_range) return IntegerReading::OutOfRange;
  if (ec != std::errc()) return IntegerReading::NotAnInteger;
  out = value;
  return IntegerReading::Integer;
}

}  // namespace quillby
