// SPDX-License-Identifier: MIT
// The text a Variant gives, as concatenation with the empty text gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "corvalen/Variant.h"
#include "tests/corvalen/VariantPrinter.h"

namespace corvalen {
namespace {

// Pins what a Variant gives as text, how it takes text in and how assignment chooses its kind. A
// table of named cases drives two parameterised tests, one for the text and one for the kind
// tests. Doubles get a separate round-trip check that also rejects needlessly long output. The
// later tests compare buffer addresses before and after a call to prove that SwapText and
// AssignText reuse storage rather than copy into a new one.
struct TextCase {
  const char* name;
  Variant value;
  std::string text;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter, so a failing case appears under its name.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class VariantTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(VariantTextTest, Text) { EXPECT_EQ(GetParam().value.Text(), GetParam().text); }

// The kind tests say what Type() says, for every kind the table holds.
TEST_P(VariantTextTest, KindTestsAgreeWithType) {
  const Variant& v = GetParam().value;
  EXPECT_EQ(v.IsEmpty(), v.Type() == Variant::Kind::Empty);
  EXPECT_EQ(v.IsNull(), v.Type() == Variant::Kind::Null);
  EXPECT_EQ(v.IsBool(), v.Type() == Variant::Kind::Bool);
  EXPECT_EQ(v.IsText(), v.Type() == Variant::Kind::Text);
}

// The name of a case becomes part of the test's name, so it must be unique in the table and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantTextTest,
    ::testing::Values(
        TextCase{"Empty", Variant(), ""}, TextCase{"Null", Variant(Null{}), ""},
        TextCase{"EmptyText", Variant(""), ""},
        TextCase{"Japanese", Variant(std::string("山田 太郎")), "山田 太郎"},
        TextCase{"TextKeepsBlanks", Variant(std::string_view(" a\r\nb ")), " a\r\nb "},
        TextCase{"Zero", Variant(0), "0"}, TextCase{"Negative", Variant(-42), "-42"},
        TextCase{"Int16", Variant(std::int16_t{-32768}), "-32768"},
        TextCase{"Int64Min", Variant(std::numeric_limits<std::int64_t>::min()),
                 "-9223372036854775808"},
        TextCase{"Int64Max", Variant(std::numeric_limits<std::int64_t>::max()),
                 "9223372036854775807"},
        TextCase{"UInt64Max", Variant(std::numeric_limits<std::uint64_t>::max()),
                 "18446744073709551615"},
        TextCase{"True", Variant(true), "True"}, TextCase{"False", Variant(false), "False"},
        TextCase{"Tenth", Variant(0.1), "0.1"}, TextCase{"Half", Variant(-2.5), "-2.5"},
        TextCase{"WholeDouble", Variant(3.0), "3"}, TextCase{"Large", Variant(1e20), "1e+20"},
        TextCase{"NaN", Variant(std::nan("")), "nan"},
        TextCase{"Infinity", Variant(-std::numeric_limits<double>::infinity()), "-inf"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A failing comparison shows the kind and the value.
TEST(VariantPrinter, ShowsKindAndValue) {
  // The unsigned maximum takes the printer's fallback: AsInteger raises for it, so its digits come
  // from Text instead.
  const std::pair<Variant, std::string> cases[] = {
      {Variant(), "Empty"},
      {Null{}, "Null"},
      {true, "Bool(true)"},
      {-42, "Integer(-42)"},
      {std::numeric_limits<std::uint64_t>::max(), "Integer(18446744073709551615)"},
      {0.5, "Double(0.5)"},
      {"名 <a>", "Text(\"名 <a>\")"},
  };
  for (const auto& [value, shown] : cases) EXPECT_EQ(::testing::PrintToString(value), shown);
}

// Significant digits of a decimal text such as "-0.000123", "100" or "1.5e+20".
int SignificantDigits(const std::string& text) {
  // Without an exponent, find gives npos and substr keeps the whole text.
  const std::string mantissa = text.substr(0, text.find('e'));
  std::string digits;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Leading and trailing zeros only place the decimal point. "-0.000123" collects "0000123" and
  // leaves "123", so 3; "100" leaves "1", so 1. A text of zeros alone ends up empty and counts 0.
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  return static_cast<int>(digits.size());
}

TEST(VariantText, DoubleGivesTheShortestTextThatReadsBack) {
  // Covers the smallest and largest positive doubles and 0.30000000000000004, which needs all 17
  // digits: with 16 it becomes 0.3, a different double.
  const double values[] = {
      1.0 / 3.0, 2.0 / 3.0,           123456.789, 5e-324, 1.7976931348623157e308,
      -0.000123, 0.30000000000000004, 100.0};
  for (double value : values) {
    const std::string text = Variant(value).Text();
    SCOPED_TRACE(text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value);
    const int digits = SignificantDigits(text);
    // One digit cannot be shortened: printf treats a %g precision of 0 as 1, so the same text
    // would come back and the check would fail. This skips 5e-324 and 100.0.
    if (digits > 1) {
      char shorter[512];
      std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, value);
      EXPECT_NE(std::strtod(shorter, nullptr), value)
          << "a shorter text reads back too: " << shorter;
    }
  }
}

TEST(VariantText, StringLiteralIsTextNotBool) {
  // A pointer converts to bool by a built-in conversion, so without a constructor of its own a
  // literal would turn into True.
  const Variant literal("False");
  EXPECT_EQ(literal.Type(), Variant::Kind::Text);
  EXPECT_EQ(literal.Text(), "False");
  const char* none = nullptr;
  EXPECT_EQ(Variant(none).Type(), Variant::Kind::Text);
  EXPECT_EQ(Variant(none).Text(), "");
}

}  // namespace
}  // namespace corvalen

namespace corvalen {
namespace {

TEST(VariantText, SwapTextExchangesWithoutCopyingAndMakesAnyKindText) {
  // A hundred characters exceed the room strings keep inside the object, so the text lives on the
  // heap and a swap can hand over its address. A short text would have to be copied, and the
  // address check would fail.
  std::string buffer(100, 'x');
  const char* room = buffer.data();
  Variant v = 5;
  v.SwapText(buffer);
  EXPECT_EQ(v, Variant(std::string(100, 'x')));
  EXPECT_EQ(v.AsString().data(), room);  // the same characters, not a copy
  EXPECT_EQ(buffer, "");
  // Swapping back returns the original storage to the buffer and leaves the Variant as empty text,
  // not as Empty.
  v.SwapText(buffer);
  EXPECT_EQ(buffer.data(), room);
  EXPECT_EQ(v, Variant(""));
}

TEST(VariantText, AssignTextReusesTheRoomOfHeldText) {
  Variant v = std::string(100, 'x');
  const char* room = v.AsString().data();
  v.AssignText("short");
  EXPECT_EQ(v, Variant("short"));
  EXPECT_EQ(v.AsString().data(), room);
  v.AssignText("");
  EXPECT_EQ(v, Variant(""));
  // Null holds no text whose room could be reused, so the assignment must also change the kind.
  Variant n = Null{};
  n.AssignText("t");
  EXPECT_EQ(n, Variant("t"));
}

TEST(VariantText, AssignTextOfTheSameLengthOverwritesInPlaceAlsoFromItsOwnText) {
  Variant v = std::string("abcdef");
  const char* room = v.AsString().data();
  v.AssignText("uvwxyz");
  EXPECT_EQ(v, Variant("uvwxyz"));
  EXPECT_EQ(v.AsString().data(), room);
  // A view of the held text itself, shifted: the overlapping copy keeps every character.
  Variant w = std::string("abcdefgh");
  w.AssignText(std::string_view(w.AsString()).substr(0, 8));
  EXPECT_EQ(w, Variant("abcdefgh"));
  Variant x = std::string("abcdefgh");
  // Source and destination overlap: characters 2 to 5 move to 0 to 3 within one buffer. Clearing
  // or reallocating the text before reading the view would lose "cdef".
  x.AssignText(std::string_view(x.AsString()).substr(2, 4));
  EXPECT_EQ(x, Variant("cdef"));
}

TEST(VariantAssign, NumbersAndBooleansKeepTheirKindAndPointersStayText) {
  // One variable goes through all the assignments, so each must replace the kind left by the one
  // before it.
  Variant v;
  v = 7;
  EXPECT_EQ(v, Variant(7));
  v = 7u;
  EXPECT_EQ(v, Variant(7u));
  EXPECT_NE(v, Variant(7));  // held unsigned, as the constructor holds it
  v = true;
  EXPECT_EQ(v, Variant(true));
  v = "text";
  EXPECT_EQ(v.Type(), Variant::Kind::Text);
  EXPECT_EQ(v.AsString(), "text");
}

TEST(VariantAssign, HoldsSignedOnlyForSignedIntegersInTheRange) {
  // The upper bound is inclusive: 5 passes and 6 does not. The last three cases have the value 5
  // too, but fail because of their kind: unsigned, text and double.
  EXPECT_TRUE(Variant(5).HoldsSigned(0, 5));
  EXPECT_FALSE(Variant(6).HoldsSigned(0, 5));
  EXPECT_FALSE(Variant(-1).HoldsSigned(0, 5));
  EXPECT_FALSE(Variant(5u).HoldsSigned(0, 5));
  EXPECT_FALSE(Variant("5").HoldsSigned(0, 5));
  EXPECT_FALSE(Variant(5.0).HoldsSigned(0, 5));
}

}  // namespace
}  // namespace corvalen
