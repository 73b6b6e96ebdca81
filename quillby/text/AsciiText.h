// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

// The program's own copies of the library's text rules: the library exports no helpers.
// Numbers here are integers only; the library's reader of numbers also takes fractions and
// exponents and saturates on overflow, so it stays apart.
namespace quillby {

// Equal texts when ASCII letters are folded to one case; other bytes, UTF-8 included,
// compare as they are.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text without the spaces and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// What reading a text as a decimal integer found.
enum class IntegerReading { Integer, OutOfRange, NotAnInteger };

// Reads a whole text as a decimal integer: an optional sign, then digits and nothing else
// (no blanks, fraction or exponent). Sets `out` only when the reading is Integer.
IntegerReading ReadDecimalInteger(std::string_view text, std::int64_t& out);

}  // namespace quillby
