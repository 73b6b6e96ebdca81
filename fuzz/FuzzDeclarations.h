// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalen::fuzz {

// Declarations a text may start with; the first names no encoding, the others name one.
inline constexpr std::string_view kDeclarations[] = {
    "<?xml version=\"1.0\"?>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>",
    "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>",
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
    "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>",
};
inline constexpr std::size_t kDeclarationCount = sizeof kDeclarations / sizeof *kDeclarations;

// The declaration the selector byte picks.
inline std::string_view Declaration(std::uint8_t selector) {
  return kDeclarations[selector % kDeclarationCount];
}

}  // namespace corvalen::fuzz
