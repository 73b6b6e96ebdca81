// SPDX-License-Identifier: MIT
#include "quillby/protocol/CardPayload.h"

#include <gtest/gtest.h>

#include <memory>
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
    const std::shared_ptr<const Card> shared = TryReadSharedCardPayload(step.text);
    EXPECT_EQ(shared ? std::optional<Card>(*shared) : std::nullopt, step.card) << step.text;
  }
}

// A shared card stays as it was read while a handler holds it, also when a broadcast it
// sends meanwhile has its receivers read another payload.
TEST(TryReadCardPayload, ASharedCardOutlivesTheNextReading) {
  const Card one{"1", "名前", "東京都千代田区1-1", "電話", "FAX"};
  const Card two{"2", "a", "b", "c", "d"};
  const std::shared_ptr<const Card> first = TryReadSharedCardPayload(CardPayload(one));
  ASSERT_TRUE(first);
  EXPECT_EQ(TryReadSharedCardPayload(CardPayload(one)), first) << "read once";
  const std::shared_ptr<const Card> second = TryReadSharedCardPayload(CardPayload(two));
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, one);
  EXPECT_EQ(*second, two);
  EXPECT_EQ(TryReadSharedCardPayload("&"), nullptr);
  EXPECT_EQ(*first, one);
}

}  // namespace
}  // namespace quillby
