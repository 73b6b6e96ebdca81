// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>

#include "quillby/text/AsciiText.h"

namespace quillby {

// Checks the ASCII text helpers: reading whole decimal integers, trimming blanks and comparing
// without regard to ASCII case. The integer test runs a table of inputs through one loop, and the
// other two state their cases one by one. The printer makes GoogleTest show a reading by name when
// a comparison fails; it has to stand in the namespace of the enum because it is found by
// argument-dependent lookup. The tests share no state.
void PrintTo(IntegerReading reading, std::ostream* out) {
  *out << (reading == IntegerReading::Integer      ? "Integer"
           : reading == IntegerReading::OutOfRange ? "OutOfRange"
                                                   : "NotAnInteger");
}

namespace {

TEST(AsciiText, ReadsWholeDecimalIntegersAndTellsOverflowFromOtherText) {
  struct Case {
    std::string_view text;
    IntegerReading reading;
    std::int64_t value;  // when the reading is Integer
  };
  // The limits are tried in pairs: 9223372036854775807 still fits std::int64_t and is read, while
  // 9223372036854775808 is one too many and is OutOfRange.
  for (const Case& c : {
           Case{"0", IntegerReading::Integer, 0},
           Case{"007", IntegerReading::Integer, 7},
           Case{"+42", IntegerReading::Integer, 42},
           Case{"-42", IntegerReading::Integer, -42},
           Case{"9223372036854775807", IntegerReading::Integer, INT64_MAX},
           Case{"-9223372036854775808", IntegerReading::Integer, INT64_MIN},
           Case{"9223372036854775808", IntegerReading::OutOfRange, 0},
           Case{"-99999999999999999999", IntegerReading::OutOfRange, 0},
           Case{"", IntegerReading::NotAnInteger, 0},
           Case{"+", IntegerReading::NotAnInteger, 0},
           Case{"-", IntegerReading::NotAnInteger, 0},
           Case{"+-1", IntegerReading::NotAnInteger, 0},
           Case{"--1", IntegerReading::NotAnInteger, 0},
           Case{" 1", IntegerReading::NotAnInteger, 0},
           Case{"1 ", IntegerReading::NotAnInteger, 0},
           Case{"1.0", IntegerReading::NotAnInteger, 0},
           Case{"1e3", IntegerReading::NotAnInteger, 0},
           Case{"0x10", IntegerReading::NotAnInteger, 0},
           Case{"１", IntegerReading::NotAnInteger, 0},  // a full-width digit is no digit
       }) {
    // No Integer row expects -1, so a value left untouched can be told from one that was written,
    // even from a written 0.
    std::int64_t out = -1;
    EXPECT_EQ(ReadDecimalInteger(c.text, out), c.reading) << '"' << c.text << '"';
    EXPECT_EQ(out, c.reading == IntegerReading::Integer ? c.value : -1)
        << '"' << c.text << "\" set the value only when it is an integer";
  }
}

TEST(AsciiText, TrimsSpacesAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t 12 3\t "), "12 3");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("\n1\r"), "\n1\r");
  EXPECT_EQ(TrimBlanks("　1"), "　1");  // an ideographic space stays
}

TEST(AsciiText, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("strName", "STRNAME"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("strName", "strNam"));
  // '[' is 0x5B and '{' is 0x7B: they differ in bit 0x20 alone, as 'A' and 'a' do, so a fold that
  // ignored that bit everywhere would match them.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{")) << "no fold beyond the letters";
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Ａ", "ａ")) << "full-width letters are not ASCII";
  EXPECT_TRUE(EqualsIgnoringAsciiCase("名前A", "名前a"));
}

}  // namespace
}  // namespace quillby
