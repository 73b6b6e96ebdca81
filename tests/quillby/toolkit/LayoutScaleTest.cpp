// SPDX-License-Identifier: MIT
// How a window's font scales its layout: not at all at the 9-point design font or below,
// and about as much as the font grows above it, whether the font is given in points or in
// pixels.
#include <gtest/gtest.h>

#include <QFont>
#include <QWidget>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {
namespace {

TEST(LayoutScale, GrowsAsTheFontGrowsAboveTheDesignFontOnly) {
  QWidget window;
  const QFont desktop = window.font();
  // The design font is 9 points: 12 pixels at 96 DPI.
  const double designPixels = kDesignFontPoints * window.logicalDpiY() / 72.0;
  struct Case {
    const char* what;
    double points;  // 0: given in pixels
    int pixels;
    double growth;  // of the font's size over the design's
  };
  for (const Case& c :
       {Case{"8 pt", 8, 0, 1}, Case{"9 pt", 9, 0, 1}, Case{"11 pt", 11, 0, 11 / 9.},
        Case{"16 pt", 16, 0, 16 / 9.},
        Case{"the design's pixels", 0, static_cast<int>(designPixels), 1},
        Case{"twice the design's pixels", 0, static_cast<int>(2 * designPixels), 2}}) {
    QFont font = desktop;
    if (c.points > 0) {
      font.setPointSizeF(c.points);
    } else {
      font.setPixelSize(c.pixels);
    }
    window.setFont(font);
    const LayoutScale scale = LayoutScaleOf(window);
    if (c.growth == 1) {
      EXPECT_EQ(scale.font, 1) << c.what;
    } else {
      // The font engine's rounding moves the pixel height a little off the size's ratio.
      EXPECT_NEAR(scale.font, c.growth, 0.08 * c.growth) << c.what;
    }
    EXPECT_EQ(scale.dpiX, window.logicalDpiX()) << c.what;
    EXPECT_EQ(scale.dpiY, window.logicalDpiY()) << c.what;
    EXPECT_EQ(scale.X(2175), TwipsToPixels(2175, window.logicalDpiX() * scale.font)) << c.what;
    EXPECT_EQ(scale.Y(495), TwipsToPixels(495, window.logicalDpiY() * scale.font)) << c.what;
  }
}

}  // namespace
}  // namespace quillby::toolkit
