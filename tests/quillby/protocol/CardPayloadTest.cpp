// SPDX-License-Identifier: MIT
#include "quillby/protocol/CardPayload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "quillby/protocol/Messages.h"

namespace quillby {
namespace {

// The numbers are what every screen agrees on.
static_assert(MSG_UPDATE == 1 && MSG_DETAIL_CLOSED == 2 && MSG_FIND_DETAIL == 3 &&
              MSG_SELECT == 4 && MSG_CLOSE_ALL == 5);
// Checked while compiling, so a changed number stops the build before a test can run.
static_assert(PHASE_ASK == 0 && PHASE_COMMIT == 1);
static_assert(KIND_DETAIL == 0 && KIND_LINKED_DETAIL == 1);

// The text is the exact payload expected for the card; the label only names the case in a failure
// message.
struct PayloadCase {
  const char* label;
  Card card;
  const char* text;
};

// An empty field is still written, as a self-closing element, so a payload has five elements
// whatever the card holds. Markup characters are escaped, and an id such as "01" keeps its leading
// zero because it is treated as text.
TEST(CardPayload, BuildsTheFiveFieldsInOrderByteForByte) {
  const std::vector<PayloadCase> cases = {
      {"test record",
       {"3", "test21", "test22", "test23", "test24"},
       "<id>3</id><strName>test21</strName><strAddr>test22</strAddr><strTel>test23</strTel>"
       "<strFax>test24</strFax>"},
      {"empty boxes", {"0", "", "", "", ""}, "<id>0</id><strName/><strAddr/><strTel/><strFax/>"},
      {"empty id", {"", "a", "", "", ""}, "<id/><strName>a</strName><strAddr/><strTel/><strFax/>"},
      {"markup characters are escaped",
       {"1", "a&b", "<x>", "", ""},
       "<id>1</id><strName>a&amp;b</strName><strAddr>&lt;x&gt;</strAddr><strTel/><strFax/>"},
      {"Japanese passes unchanged",
       {"01", "山田 太郎", "東京都", "03-1234-5678", ""},
       "<id>01</id><strName>山田 太郎</strName><strAddr>東京都</strAddr>"
       "<strTel>03-1234-5678</strTel><strFax/>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CardPayload(c.card), c.text) << c.label;
  }
}

// The four other elements are left out, not written empty. An empty id and markup in an id are
// handled as in a full payload.
TEST(CardPayload, IdPayloadCarriesTheIdAlone) {
  EXPECT_EQ(IdPayload("2"), "<id>2</id>");
  EXPECT_EQ(IdPayload(""), "<id/>");
  EXPECT_EQ(IdPayload("a<b"), "<id>a&lt;b</id>");
}

// An XML parser turns a literal CR LF into a lone LF, so the third card comes back equal only if
// writing and reading together preserve the CR. Its blanks at both ends must survive as well.
TEST(CardPayload, ReadingGivesBackWhatWasBuilt) {
  const std::vector<Card> cards = {
      {"3", "test21", "test22", "test23", "test24"},
      {"", "", "", "", ""},
      {"7", "a&b <c> \"d\" 'e'", "  blanks at both ends  ", "line\r\nbreak", "東京"},
  };
  for (const auto& card : cards) {
    EXPECT_EQ(ReadCardPayload(CardPayload(card)), card) << CardPayload(card);
  }
}

// Order does not matter, unknown elements are passed over, and an empty payload gives an empty
// card instead of an error.
TEST(CardPayload, ReadingTakesFieldsByNameAndMissingOnesAsEmpty) {
  EXPECT_EQ(ReadCardPayload(IdPayload("5")), (Card{"5", "", "", "", ""}));
  EXPECT_EQ(ReadCardPayload("<strFax>f</strFax><other>x</other><id>9</id>"),
            (Card{"9", "", "", "", "f"}));
  EXPECT_EQ(ReadCardPayload(""), (Card{}));
}

// The id before the stray ampersand is well formed, yet no partly filled card comes back: the
// whole text has to load.
TEST(CardPayload, ReadingATextThatDoesNotLoadRaisesTheLoadersError) {
  try {
    (void)ReadCardPayload("<id>1</id>&");
    // Without this line a call that raises nothing would let the test pass.
    FAIL() << "an ill-formed payload must raise";
  } catch (const corvalen::Error& e) {
    EXPECT_EQ(e.Number(), corvalen::ErrLibrary);
    EXPECT_EQ(e.Source(), "ExProperty");
  }
}

// No trimming, number conversion or case folding takes place, so "01" and "1" are different cards
// here, although ListRowId reads both as 1.
TEST(SameCard, DetailScreensCompareTheIdTextExactly) {
  struct Case {
    const char* shown;
    const char* received;
    bool same;
  };
  const std::vector<Case> cases = {
      {"1", "1", true},   {"01", "1", false}, {"1", "01", false},
      {"1", " 1", false}, {"1", "1 ", false}, {"", "", true},
      {"0", "", false},   {"a", "A", false},  {"十", "十", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameCard(c.shown, c.received), c.same) << c.shown << " vs " << c.received;
  }
}

// Blanks around the number and one sign are accepted, but the rest must be decimal digits to the
// end. Anything else, or a value outside the 32-bit range, gives no id instead of 0, since 0 is a
// valid id.
TEST(SameCard, ListScreenReadsTheIdAsA32BitInteger) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> id;
  };
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int, so
  // its negation would have a wider type.
  const std::vector<Case> cases = {
      {"1", 1},
      {"01", 1},
      {"0", 0},
      {" 2 ", 2},
      {"+3", 3},
      {"-4", -4},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"abc", std::nullopt},
      {"1a", std::nullopt},
      {"1.5", std::nullopt},
      {"1e2", std::nullopt},
      {"0x1", std::nullopt},
      {"+-1", std::nullopt},
      {"+", std::nullopt},
      {"１", std::nullopt},  // a full-width digit is not a decimal digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListRowId(c.text), c.id) << '"' << c.text << '"';
  }
}

// Row 0 is where a failed conversion would show, if it were taken for 0. The last case is 2 to the
// power 32, which would become 0 if cut to 32 bits, and it must not match either.
TEST(SameCard, ListScreenMatchesTheRowOfThatNumberOnly) {
  struct Case {
    std::int32_t row;
    const char* received;
    bool same;
  };
  const std::vector<Case> cases = {
      {1, "1", true}, {1, "01", true},   {1, "2", false},
      {0, "", false}, {0, "abc", false}, {0, "4294967296", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameListRow(c.row, c.received), c.same) << c.row << " vs " << c.received;
  }
}

}  // namespace
}  // namespace quillby
