// The window is taken only as far as it fits the desktop's usable area: the
// base width is cut to the area's width and the scale to the largest that
// then fits, with no product formed that could overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/Drawing.h"

TEST(ScreenFit, SizesAreTakenOnlyAsFarAsTheWindowFits) {
  struct Case {
    int32_t scale, width, areaWidth, areaHeight;
    int32_t fitScale, fitWidth;
  };
  const Case cases[] = {
      // What fits stays as it is.
      {2, 320, 1280, 1024, 2, 320},
      {4, 320, 1280, 1024, 4, 320},
      {2, 400, 1280, 1024, 2, 400},
      {1, 1, 1280, 1024, 1, 1},
      {1, 1280, 1280, 1024, 1, 1280},
      // Too large a scale: the largest that fits, by width or by height.
      {5, 320, 1280, 1024, 4, 320},
      {100000, 320, 1280, 1024, 4, 320},
      {INT32_MAX, 320, 1280, 1024, 4, 320},
      {INT32_MAX, 100, 1280, 1024, 4, 100},  // the height decides
      {INT32_MAX, 640, 1280, 1024, 2, 640},  // the width decides
      {3, 400, 1280, 1024, 3, 400},
      {4, 400, 1280, 1024, 3, 400},
      // Too wide a base width: cut to the area, at scale 1.
      {2, 100000, 1280, 1024, 1, 1280},
      {70000, 70000, 1280, 1024, 1, 1280},
      {INT32_MAX, INT32_MAX, 1280, 1024, 1, 1280},
      {1, 1281, 1280, 1024, 1, 1280},
      {2, 700, 1280, 1024, 1, 700},
      // Values below 1 count as 1.
      {0, 0, 1280, 1024, 1, 1},
      {-5, -320, 1280, 1024, 1, 1},
      {INT32_MIN, INT32_MIN, 1280, 1024, 1, 1},
      // A desktop lower than 240: still scale 1, never 0.
      {2, 320, 1280, 200, 1, 320},
      {2, 320, 0, 0, 1, 1},
      // The largest area the game assumes when the desktop cannot say.
      {INT32_MAX, INT32_MAX, WINDOW_SIZE_LIMIT, WINDOW_SIZE_LIMIT, 1, WINDOW_SIZE_LIMIT},
      {INT32_MAX, 320, WINDOW_SIZE_LIMIT, WINDOW_SIZE_LIMIT, 51, 320},
  };
  for (const Case& c : cases) {
    int32_t scale = -1, width = -1;
    FitScreenSize(c.scale, c.width, c.areaWidth, c.areaHeight, &scale, &width);
    EXPECT_EQ(scale, c.fitScale) << c.scale << " x " << c.width << " in " << c.areaWidth << " x " << c.areaHeight;
    EXPECT_EQ(width, c.fitWidth) << c.scale << " x " << c.width << " in " << c.areaWidth << " x " << c.areaHeight;
    // Whatever fits is within the area (but for a desktop lower than one scale).
    if (c.areaWidth > 0) { EXPECT_LE(int64_t(scale) * width, c.areaWidth); }
    if (c.areaHeight >= 240) { EXPECT_LE(int64_t(scale) * 240, c.areaHeight); }
  }
}
