// The cull's tests on views set by hand: which triangles give no fragment,
// worked out without a GL. TriangleCullGLTest holds its answers against a
// real GL's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/TriangleCull.h"

namespace {

const int WIDTH = 64, HEIGHT = 48;

// A view of exact arithmetic over a WIDTH x HEIGHT window: a vertex (x, y, z)
// lands at window (x, y), or with perspective (clip w = z) at (x / z, y / z).
CullView MakeView(int culledFacing = 0, bool perspective = false) {
  CullView view = {};
  view.clip[0] = 2.0f / WIDTH;
  view.clip[5] = 2.0f / HEIGHT;
  if (perspective) {
    view.clip[8] = view.clip[9] = -1;
    view.clip[11] = 1;
  } else {
    view.clip[12] = view.clip[13] = -1;
    view.clip[15] = 1;
  }
  view.centreX = WIDTH / 2.0f;
  view.centreY = HEIGHT / 2.0f;
  view.halfWidth = WIDTH / 2.0f;
  view.halfHeight = HEIGHT / 2.0f;
  view.right = WIDTH;
  view.top = HEIGHT;
  view.snap = 1.0f / 256;
  view.culledFacing = culledFacing;
  return view;
}

struct Corner {
  float x, y, z;
};

// Whether the cull keeps the triangle of the three corners: window
// coordinates, and in the perspective view the w they lie at.
bool Keeps(const CullView& view, Corner a, Corner b, Corner c) {
  float positions[3][3];
  const Corner corners[3] = {a, b, c};
  bool perspective = view.clip[11] != 0;
  for (int k = 0; k < 3; k++) {
    float w = perspective ? corners[k].z : 1;
    positions[k][0] = corners[k].x * w;
    positions[k][1] = corners[k].y * w;
    positions[k][2] = corners[k].z;
  }
  CullPoint points[3];
  ProjectCullPoints(view, positions, sizeof positions[0], 3, points);
  return IsTriangleSeen(view, points[0], points[1], points[2]);
}

TEST(TriangleCull, DropsOnlyTrianglesThatReachNoPixelCentre) {
  // Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
  const struct Case {
    const char* what;
    Corner a, b, c;
    bool kept;
  } cases[] = {
      {"covers several centres", {10, 10, 0}, {20, 10, 0}, {10, 20, 0}, true},
      {"a sliver between two rows of centres", {10, 10.6f, 0}, {30, 10.7f, 0}, {10, 10.8f, 0}, false},
      {"a sliver between two columns of centres", {10.6f, 10, 0}, {10.7f, 30, 0}, {10.8f, 10, 0}, false},
      {"a small triangle between four centres", {10.6f, 10.6f, 0}, {11.4f, 10.6f, 0}, {10.6f, 11.4f, 0}, false},
      {"a sliver a thousandth of a pixel from a row of centres",
       {10, 10.501f, 0},
       {30, 10.502f, 0},
       {10, 10.503f, 0},
       true},
      {"a sliver exactly through a row of centres", {10, 10.5f, 0}, {30, 10.5f, 0}, {10, 10.6f, 0}, true},
      {"a diagonal sliver between the centres of its box",
       {10.2f, 10.7f, 0},
       {11.8f, 12.3f, 0},
       {11.8f, 12.32f, 0},
       false},
      {"a diagonal sliver through a centre", {10.2f, 10.2f, 0}, {11.8f, 11.8f, 0}, {11.8f, 11.82f, 0}, true},
      {"three corners in a line through centres", {10.5f, 10.5f, 0}, {11.5f, 11.5f, 0}, {12.5f, 12.5f, 0}, true},
      {"all left of the window", {-10, 10, 0}, {-2, 10, 0}, {-10, 20, 0}, false},
      {"all above the window", {10, 50, 0}, {20, 50, 0}, {10, 60, 0}, false},
      {"across the window's corner", {-10, -10, 0}, {5, -10, 0}, {-10, 5, 0}, true},
      {"a centre just inside the window's edge", {0.3f, 10.2f, 0}, {0.7f, 10.2f, 0}, {0.5f, 10.9f, 0}, true},
      {"past the window's last column", {63.6f, 10, 0}, {66, 10, 0}, {63.6f, 20, 0}, false},
  };
  CullView view = MakeView();
  for (const Case& c : cases) EXPECT_EQ(Keeps(view, c.a, c.b, c.c), c.kept) << c.what;
}

TEST(TriangleCull, DropsTheFacingTheGLCulls) {
  // Counter-clockwise in window coordinates (y up): positive area.
  const Corner a = {10, 10, 0}, b = {20, 10, 0}, c = {10, 20, 0};
  const struct Case {
    const char* what;
    int culled;
    bool counterClockwiseKept, clockwiseKept;
  } cases[] = {
      {"no culling", 0, true, true},
      {"counter-clockwise culled", 1, false, true},
      {"clockwise culled", -1, true, false},
      {"both culled", 2, false, false},
  };
  for (const Case& k : cases) {
    CullView view = MakeView(k.culled);
    EXPECT_EQ(Keeps(view, a, b, c), k.counterClockwiseKept) << k.what;
    EXPECT_EQ(Keeps(view, a, c, b), k.clockwiseKept) << k.what;
  }
  // Too thin to tell which way it faces once the GL's snapping moves its
  // corners: kept either way.
  CullView view = MakeView(1);
  EXPECT_TRUE(Keeps(view, {10, 10.5f, 0}, {30, 10.5f, 0}, {10, 10.5001f, 0}));
  EXPECT_TRUE(Keeps(view, {10, 10.5f, 0}, {10, 10.5001f, 0}, {30, 10.5f, 0}));
}

TEST(TriangleCull, KeepsWhatItCannotPlace) {
  CullView view = MakeView(1, true);
  // In front of the eye, as in the flat view.
  EXPECT_TRUE(Keeps(view, {10, 10, 2}, {10, 20, 2}, {20, 10, 2}));
  EXPECT_FALSE(Keeps(view, {10, 10, 2}, {20, 10, 2}, {10, 20, 2}));
  // A corner behind the eye: the triangle reaches round it, kept whatever its facing.
  EXPECT_TRUE(Keeps(view, {10, 10, 2}, {20, 10, 2}, {10, 20, -1}));
  // Every corner behind the eye: nothing to draw.
  EXPECT_FALSE(Keeps(view, {10, 10, -2}, {10, 20, -1}, {20, 10, -3}));
  // A corner so near the eye's plane that dividing by its w overflows, at
  // the window's middle, where clip x and y are 0: 0 times infinity.
  EXPECT_TRUE(Keeps(view, {10, 10.6f, 2}, {30, 10.7f, 2}, {32, 24, std::ldexp(1.0f, -130)}));
  // A corner that is not a number.
  EXPECT_TRUE(Keeps(view, {10, 10, 2}, {10, 20, 2}, {NAN, 10, 2}));
  EXPECT_TRUE(Keeps(view, {10, 10.6f, 2}, {30, 10.7f, 2}, {INFINITY, 10.8f, 2}));
}

TEST(TriangleCull, WritablePixelsAreTheScissorBoxWithinTheViewport) {
  CullView view = MakeView();
  view.left = 20;
  view.bottom = 8;
  view.right = 40;
  view.top = 30;
  EXPECT_FALSE(Keeps(view, {10, 10, 0}, {19, 10, 0}, {10, 20, 0})) << "left of the box";
  EXPECT_FALSE(Keeps(view, {25, 31, 0}, {30, 31, 0}, {25, 40, 0})) << "above the box";
  EXPECT_TRUE(Keeps(view, {10, 10, 0}, {30, 10, 0}, {10, 20, 0})) << "reaching into the box";
  view.right = view.left;
  EXPECT_FALSE(Keeps(view, {10, 10, 0}, {30, 10, 0}, {10, 20, 0})) << "an empty box";
}

// The GL's rounding grows with the magnitude of what it adds up: a corner
// far from the origin is placed less surely, so a sliver that a near one
// would drop is kept.
TEST(TriangleCull, RoundingWidensTheReach) {
  CullView view = MakeView();
  const Corner a = {10, 10.6f, 0}, b = {30, 10.7f, 0}, c = {10, 10.8f, 0};
  EXPECT_FALSE(Keeps(view, a, b, c));
  view.roundingBase = 0.2f * 2.0f / HEIGHT;  // a fifth of a pixel
  EXPECT_TRUE(Keeps(view, a, b, c));
}

TEST(TriangleCull, KeepsTheSeenTrianglesInTheirOrder) {
  CullView view = MakeView(1);
  // Window points: two clockwise triangles, one counter-clockwise between
  // them, and a sliver; then two indices of a triangle left unfinished.
  const float positions[][3] = {{10, 10, 0}, {10, 20, 0}, {20, 10, 0}, {30, 10.6f, 0}, {50, 10.7f, 0}, {30, 10.8f, 0}};
  CullPoint points[6];
  ProjectCullPoints(view, positions, sizeof positions[0], 6, points);
  const uint16_t indices[] = {0, 1, 2, 0, 2, 1, 3, 4, 5, 2, 0, 1, 0, 1};
  uint16_t out[14] = {};
  int kept = KeepSeenTriangles(view, points, indices, 14, out);
  ASSERT_EQ(kept, 6);
  const std::vector<uint16_t> expected = {0, 1, 2, 2, 0, 1};
  EXPECT_EQ(std::vector<uint16_t>(out, out + kept), expected);
}

}  // namespace
