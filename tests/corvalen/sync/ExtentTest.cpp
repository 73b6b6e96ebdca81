// SPDX-License-Identifier: MIT
// The control's size, fixed at 480 x 480 twips.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "corvalen/sync/SyncControl.h"

namespace corvalen {
namespace {

// Puts one control through a table of sizes, including zero, negative and 32-bit extreme values,
// and expects the same extent after each; reusing the control shows that no earlier Resize leaves
// anything behind.
TEST(ExtentTest, StartsAtAndSnapsBackTo480Twips) {
  SyncControl control;
  EXPECT_EQ(control.Width(), 480);
  EXPECT_EQ(control.Height(), 480);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {
      {480, 480}, {0, 0}, {15, 7200}, {-1, -480}, {2147483647, -2147483647 - 1}};
  for (auto [width, height] : sizes) {
    control.Resize(width, height);
    EXPECT_EQ(control.Width(), 480) << width << " x " << height;
    EXPECT_EQ(control.Height(), 480) << width << " x " << height;
  }
}

}  // namespace
}  // namespace corvalen
