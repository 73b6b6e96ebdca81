// SPDX-License-Identifier: MIT
#include "quillby/protocol/CardPayload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillby {
namespace {

// Every reading is the text's own, whatever was read before it (the last reading is kept).
TEST(TryReadCardPayload, ReadsEachTextAsItsOwnCardOrNone) {
  const Card one{"1", "名前", "住所", "電話", "FAX"};
  const Card two{"2", "a", "b", "c", "d"};
  struct Step {
    std::string text;
    std::optional<Card> card;
  } steps[] = {
      {CardPayload(one), one},
      {CardPayload(one), one},
      {CardPayload(two), two},
      {"&", std::nullopt},
      {"&", std::nullopt},
      {CardPayload(one), one},
      {IdPayload("7"), Card{"7", "", "", "", ""}},
      {"", Card{}},
      {CardPayload(two), two},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(TryReadCardPayload(step.text), step.card) << step.text;
  }
}

}  // namespace
}  // namespace quillby
