// SPDX-License-Identifier: MIT
// corvalen::Error as an exception type: copies that cannot throw and keep everything.

#include "corvalen/Error.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace corvalen {
namespace {

static_assert(std::is_nothrow_copy_constructible_v<Error>);
static_assert(std::is_nothrow_move_constructible_v<Error>);

TEST(Error, CopiesKeepNumberSourceAndDescription) {
  const Error original(ErrLibrary, "拡張プロパティの読み込みに失敗しました。", "ExProperty");
  Error copy = original;
  Error assigned(ErrNoObject, "other");
  assigned = copy;
  for (const Error* e : std::initializer_list<const Error*>{&original, &copy, &assigned}) {
    EXPECT_EQ(e->Number(), ErrLibrary);
    EXPECT_EQ(e->Source(), "ExProperty");
    EXPECT_EQ(e->Description(), "拡張プロパティの読み込みに失敗しました。");
    EXPECT_EQ(std::string(e->what()), e->Description());
  }
  const Error moved = std::move(copy);
  EXPECT_EQ(moved.Description(), original.Description());
  EXPECT_EQ(Error(ErrOverflow, "x").Source(), "");
}

// What a handler keeps of an error it caught outlives the throw.
TEST(Error, ACaughtErrorCopiedOutlivesTheThrow) {
  Error kept(0, "");
  try {
    throw Error(ErrOverflow, "オーバーフローしました。");
  } catch (const std::exception& e) {
    kept = dynamic_cast<const Error&>(e);
  }
  EXPECT_EQ(kept.Number(), ErrOverflow);
  EXPECT_STREQ(kept.what(), "オーバーフローしました。");
}

}  // namespace
}  // namespace corvalen
