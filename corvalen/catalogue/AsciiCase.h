// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalen::detail {

// Equal texts when ASCII letters are folded to one case; other bytes, UTF-8 included,
// compare as they are. Names and words hosts type are matched this way, whatever the
// locale.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace corvalen::detail
