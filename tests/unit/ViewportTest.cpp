// The picture keeps the game screen's shape in a drawable of any size.
#include <gtest/gtest.h>

#include "platform/Drawing.h"

namespace {

TEST(Viewport, ThePictureKeepsItsShapeCentredWithBars) {
  const struct {
    int screenWidth, width, height;
    ViewportRect expected;
  } cases[] = {
      {320, 640, 480, {0, 0, 640, 480}},      // the window's own shape: no bars
      {320, 1280, 720, {160, 0, 960, 720}},   // wide: bars left and right
      {320, 1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
      {320, 1920, 1080, {240, 0, 1440, 1080}},
      {320, 641, 480, {0, 0, 640, 480}},  // an odd pixel goes to the right bar
      {320, 640, 481, {0, 0, 640, 480}},
      {400, 1280, 720, {40, 0, 1200, 720}},  // ScreenWidth 400: 5:3
      {400, 800, 480, {0, 0, 800, 480}},
      {320, 1, 1, {0, 0, 1, 1}},
      {320, 0, 480, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenWidth << ": " << c.width << " x " << c.height);
    SCREEN_XSIZE = c.screenWidth;
    ViewportRect v = FindPictureViewport(c.width, c.height);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
  }
}

TEST(Viewport, ThePictureAlwaysFitsAndFillsOneSide) {
  SCREEN_XSIZE = 320;
  for (int width = 1; width < 700; width += 7) {
    for (int height = 1; height < 700; height += 11) {
      ViewportRect v = FindPictureViewport(width, height);
      ASSERT_GE(v.x, 0);
      ASSERT_GE(v.y, 0);
      ASSERT_LE(v.x + v.width, width);
      ASSERT_LE(v.y + v.height, height);
      ASSERT_TRUE(v.width == width || v.height == height) << width << " x " << height;
      // Within a pixel of 4:3.
      ASSERT_NEAR(v.width * 3.0, v.height * 4.0, 4.0) << width << " x " << height;
    }
  }
}

}  // namespace
