// SPDX-License-Identifier: MIT
// The count before parsing reads a text in runs where it can; however the bytes arrive, in one
// piece or one byte at a time (where every byte takes the unit-by-unit path), it must come to
// the same answer.

#include "corvalen/xmlprops/MarkupCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {
namespace {

// The refusal, or "" when the text is counted to its end; fed in pieces of piece bytes
// (0: all at once).
std::string Count(std::string_view text, std::size_t piece, MarkupCounter::Input input,
                  MarkupCounter::Scan scan = MarkupCounter::Scan::Widest) {
  MarkupCounter counter(input, scan);
  bool counted = true;
  if (piece == 0) {
    counted = counter.Feed(text);
  } else {
    for (std::size_t at = 0; counted && at < text.size(); at += piece) {
      counted = counter.Feed(text.substr(at, piece));
    }
  }
  if (counted) counted = counter.Finish();
  EXPECT_EQ(counted, counter.Refusal().empty());
  return std::string(counter.Refusal());
}

std::string Element(int attributes, std::string_view value = "v") {
  std::string text = "<r><a";
  for (int i = 0; i < attributes; ++i) {
    text += " a" + std::to_string(i) + "='" + std::string(value) + "'";
  }
  return text + "/></r>";
}

// Records as a list holds them: long runs of plain tags and texts, read 64 bytes at a time.
std::string Records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "<i><id>" + std::to_string(i) + "</id><n>山田 太郎</n><a>東京都 1-1</a><e/></i>";
  }
  return text;
}

struct CountCase {
  const char* label;
  std::string text;
  bool refused;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class Counting : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counting, GivesTheSameAnswerHoweverTheBytesArrive) {
  const CountCase& c = GetParam();
  for (const auto input : {MarkupCounter::Input::Text, MarkupCounter::Input::File}) {
    const std::string whole = Count(c.text, 0, input);
    EXPECT_EQ(!whole.empty(), c.refused) << whole;
    // The widest registers and SSE2's alone read the same runs.
    EXPECT_EQ(Count(c.text, 0, input, MarkupCounter::Scan::Sse2), whole);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(Count(c.text, piece, input), whole) << "pieces of " << piece;
    }
    // Split once at every position: a run stops at the end of a piece wherever it stands.
    for (const auto scan : {MarkupCounter::Scan::Widest, MarkupCounter::Scan::Sse2}) {
      for (std::size_t at = 1; at < c.text.size() && c.text.size() < 400; ++at) {
        MarkupCounter counter(input, scan);
        const bool counted = counter.Feed(std::string_view(c.text).substr(0, at)) &&
                             counter.Feed(std::string_view(c.text).substr(at)) && counter.Finish();
        EXPECT_EQ(std::string(counter.Refusal()), whole) << "split at " << at;
        EXPECT_EQ(counted, whole.empty());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Counting,
    ::testing::Values(
        CountCase{"tags_texts_and_end_tags",
                  "<r><id>1</id><strName>山田 太郎</strName>\r\n<a:b x:y='1'/></r >", false},
        CountCase{"markup_characters_inside_values",
                  "<r><a x='<>=\"' y=\"'>'<=\" z = '&amp;&#x3c;'/></r>", false},
        CountCase{"a_less_than_not_opening_a_tag_ends_a_text", "<r>a < b</r>", false},
        CountCase{"comments_with_dashes", "<r><!-- - -- ->--><!----><!---x--->t</r>", false},
        CountCase{"sections_with_brackets", "<r><![CDATA[]]]><![CDATA[a]b]]c]]>]]></r>", false},
        CountCase{"instructions_with_question_marks", "<?xml version='1.0'?><r><?p ? ?? >?></r>",
                  false},
        CountCase{"a_thousand_attributes", Element(1'000), false},
        CountCase{"a_thousand_and_one_attributes", Element(1'001), true},
        CountCase{"equals_signs_in_texts_and_values_do_not_count",
                  "<r>" + std::string(2'000, '=') + "<a x='" + std::string(2'000, '=') + "'/></r>",
                  false},
        CountCase{"a_declaration_inside_the_root", "<r><!ENTITY e 'x'></r>", true},
        CountCase{"a_document_type", "<!DOCTYPE r><r/>", true},
        CountCase{"a_nul_in_a_tag_name", std::string("<r><ab\0c/></r>", 13), true},
        CountCase{"a_nul_after_the_root", std::string("<r/>\0<r/>", 9), true},
        CountCase{"runs_of_records", "<r>" + Records(5) + "</r>", false},
        CountCase{"markup_between_runs_of_records",
                  "<r>" + Records(2) + "<a x='1' y=\"2\">t</a><!-- c > = ' --><?p x?>" +
                      "<![CDATA[<a>]]>a > b = \"c\"</b ' = \">" + Records(2) + "</r>",
                  false},
        CountCase{"a_declaration_after_runs_of_records",
                  "<r>" + Records(3) + "<!ENTITY e 'x'>" + Records(1) + "</r>", true},
        CountCase{"attributes_after_runs_of_records", "<r>" + Records(3) + Element(1'001).substr(3),
                  true},
        CountCase{"a_declaration_without_quotes_after_runs_of_records",
                  "<r>" + Records(3) + "<!x>" + Records(1) + "</r>", true},
        CountCase{"less_thans_opening_no_tag_between_runs_of_records",
                  "<r>" + Records(2) + "1 <2 <. <- < <<a/><?p?>" + Records(2) + "</r>", false},
        // Read unit by unit, everything up to "?>" is the instruction's: its attributes count
        // for nothing, however far after a plain run they stand.
        CountCase{"an_instruction_holding_records_and_attributes",
                  "<r>" + Records(3) + "<?p >" + Records(2) + Element(1'001).substr(3) + "?></r>",
                  false},
        CountCase{"names_that_start_beyond_ascii_in_runs",
                  "<r>" + Records(2) + "<名前>値</名前><_a/><:b/><Z/><z/>" + Records(2) + "</r>",
                  false}),
    [](const ::testing::TestParamInfo<CountCase>& instance) { return instance.param.label; });

// The byte after a '<' decides whether a run is plain, wherever in the run the '<' stands: at
// its last byte that byte belongs to the next run.
TEST(Counting, ReadsTheByteAfterALessThanAtEveryPlaceInARun) {
  struct {
    std::string markup;
    bool refused;
  } const cases[] = {
      {"<!x>", true},
      {"<?p?>", false},
      {"<a/>", false},
      {"</a><a>", false},
      // Text: a '<' before a blank opens no tag, and what follows counts for nothing.
      {"< " + Element(1'001).substr(5), false}};
  for (const auto& c : cases) {
    for (std::size_t before = 0; before < 130; ++before) {
      const std::string text =
          "<r>" + std::string(before, 't') + c.markup + Records(2) + "<a>" + "</r>";
      for (const auto scan : {MarkupCounter::Scan::Widest, MarkupCounter::Scan::Sse2}) {
        EXPECT_EQ(Count(text, 0, MarkupCounter::Input::File, scan).empty(), !c.refused)
            << c.markup << " after " << before << " bytes";
      }
    }
  }
}

// Values and sections are measured as the parser keeps them: a reference is one character, a
// carriage return none. Fed whole, and in pieces that end inside the runs.
TEST(Counting, MeasuresValuesAsTheParserKeepsThem) {
  const std::string longest(kMaxValueLength, 'x');
  struct {
    std::string text;
    bool refused;
  } const cases[] = {
      {"<r a='" + longest + "'/>", false},
      {"<r a='" + longest + "x'/>", true},
      {"<r a='" + longest + "\r\r'/>", false},
      {"<r a='" + longest + "&amp;'/>", true},
      {"<r a='" + longest.substr(1) + "&#x3c;'/>", false},
      {"<r><![CDATA[" + longest + "]]></r>", false},
      {"<r><![CDATA[" + longest + "x]]></r>", true},
      {"<r><![CDATA[" + longest + "\r\r\r]]></r>", false},
  };
  for (const auto& c : cases) {
    const std::string whole = Count(c.text, 0, MarkupCounter::Input::Text);
    EXPECT_EQ(!whole.empty(), c.refused) << c.text.substr(c.text.size() - 12);
    EXPECT_EQ(Count(c.text, 4'093, MarkupCounter::Input::Text), whole);
  }
}

}  // namespace
}  // namespace corvalen::xmlprops
