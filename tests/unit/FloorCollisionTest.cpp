// The floor test on small collision grids built here, cell by cell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CollisionGrid.h"
#include "assets/Reader.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

class FloorCollision : public testing::Test {
 protected:
  void TearDown() override { ReleaseLevelModel(&LevelModel); }
};

}  // namespace

// A flat floor stored with its normal up gives no tilt; stored the other way
// round it gives the half turn about the drawing's X builder.
TEST_F(FloorCollision, FlatFloorUpAndDown) {
  for (bool flipped : {false, true}) {
    auto cells = EmptyGridCells(2, 2);
    AddFlatSquare(&cells[0][0], 0, 0, 50, 50, 10, flipped);
    BuildCollisionGrid(2, 2, 0, 0, cells);
    PlayerTargetRotationX = PlayerTargetRotationZ = 0.77f;
    float x = 20, y = 12, z = 30;
    EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -3.5f, 0), 1);
    EXPECT_EQ(Collided, 1);
    EXPECT_NEAR(x, 20, 1e-4f);
    EXPECT_NEAR(y, 10, 1e-4f);
    EXPECT_NEAR(z, 30, 1e-4f);
    EXPECT_EQ(PlayerTargetRotationZ, 0.0f);
    EXPECT_EQ(PlayerTargetRotationX, flipped ? 3.1415927f : 0.0f);
  }
}

// A slope rising along z: the normal leans back along z and the Z tilt is its arc sine.
TEST_F(FloorCollision, SlopeSetsTiltFromNormal) {
  auto cells = EmptyGridCells(1, 1);
  // y = 0.5 z: normal (0, 2, -1) / sqrt(5).
  cells[0][0].push_back({{0, 0, 0, 0, 25, 50, 50, 0, 0}});
  cells[0][0].push_back({{50, 0, 0, 0, 25, 50, 50, 25, 50}});
  BuildCollisionGrid(1, 1, 0, 0, cells);
  float x = 30, y = 20, z = 20;
  ASSERT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -20, 0), 1);
  EXPECT_NEAR(y, 10, 1e-3f);
  EXPECT_NEAR(PlayerTargetRotationZ, std::asin(-1 / std::sqrt(5.0)), 1e-5);
  EXPECT_NEAR(PlayerTargetRotationX, 0.0f, 1e-6f);
}

// Two cells hit: the later one in row-then-column order decides, though the
// earlier one's floor is nearer the origin; later cells are asked with the
// entry position, not the moved one.
TEST_F(FloorCollision, LaterCellWinsOverNearerHit) {
  auto cells = EmptyGridCells(3, 3);
  AddFlatSquare(&cells[0][2], 0, 0, 150, 150, 8);  // near, row 0
  AddFlatSquare(&cells[1][0], 0, 0, 150, 150, 2);  // far, row 1: later
  BuildCollisionGrid(3, 3, 0, 0, cells);
  float x = 60, y = 10, z = 60;
  ASSERT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -10, 0), 1);
  EXPECT_NEAR(y, 2, 1e-4f);

  // Within one row, the later column wins the same way.
  auto row = EmptyGridCells(1, 3);
  AddFlatSquare(&row[0][0], 0, 0, 150, 50, 1);
  AddFlatSquare(&row[0][1], 0, 0, 150, 50, 9);
  BuildCollisionGrid(1, 3, 0, 0, row);
  x = 60, y = 10, z = 20;
  ASSERT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -10, 0), 1);
  EXPECT_NEAR(y, 9, 1e-4f);
}

// At relX 225 (cell 4.5) the columns run from 0 (4.5 - 4 truncated) up to,
// not including, 8.5: column 8 is asked, column 9 is not. Rows work the same.
TEST_F(FloorCollision, WindowAroundThePosition) {
  struct Case {
    int row, column;
    bool hit;
  } cases[] = {
      {0, 0, true}, {0, 8, true}, {0, 9, false}, {8, 0, true}, {9, 0, false}, {8, 8, true},
  };
  for (const Case& c : cases) {
    auto cells = EmptyGridCells(10, 10);
    // The triangles lie under the position whatever cell holds them.
    AddFlatSquare(&cells[c.row][c.column], 100, 100, 150, 150, 0);
    BuildCollisionGrid(10, 10, -100, -100, cells);
    float x = 125, y = 1, z = 125;  // relX = relZ = 225
    EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -2, 0), c.hit ? 1 : 0) << c.row << "," << c.column;
  }
  // From relX 300 (cell 6) the window starts at column 2: column 1 is not asked.
  for (int column : {1, 2}) {
    auto cells = EmptyGridCells(1, 12);
    AddFlatSquare(&cells[0][column], 250, 0, 350, 50, 0);
    BuildCollisionGrid(1, 12, 0, 0, cells);
    float x = 300, y = 1, z = 25;
    EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -2, 0), column == 2 ? 1 : 0) << column;
  }
}

// A miss leaves the position, clears Collided and both target tilts; so does
// a position more than 200 units before the grid, or one far past it.
TEST_F(FloorCollision, MissLeavesPositionAndClearsTilt) {
  auto cells = EmptyGridCells(2, 2);
  AddFlatSquare(&cells[0][0], -1000, -1000, 1000, 1000, 0);
  BuildCollisionGrid(2, 2, 0, 0, cells);
  struct Case {
    float x, y, z, dy;
  } cases[] = {
      {20, 10, 20, -5},     // floor out of reach below
      {20, -1, 20, -5},     // floor above the start
      {-201, 1, 20, -2},    // before the grid along x
      {20, 1, -201, -2},    // before the grid along z
      {5000, 1, 5000, -2},  // far past the grid
  };
  for (const Case& c : cases) {
    PlayerTargetRotationX = PlayerTargetRotationZ = 0.5f;
    Collided = 1;
    float x = c.x, y = c.y, z = c.z;
    EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, c.dy, 0), 0);
    EXPECT_EQ(Collided, 0);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(PlayerTargetRotationX, 0.0f);
    EXPECT_EQ(PlayerTargetRotationZ, 0.0f);
  }
  // Just inside 200 before the grid the first cells are still asked.
  float x = -199, y = 1, z = 20;
  EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -2, 0), 1);
}

// Nothing a caller or a level can pass puts a NaN or an infinity into the
// position or the tilt: non-finite positions and segments, a zero segment, a
// degenerate hit triangle, an empty grid.
TEST_F(FloorCollision, NoNonFiniteResults) {
  auto cells = EmptyGridCells(1, 1);
  // A sliver: three points on one line, so the normal has no length.
  cells[0][0].push_back({{0, 0, 0, 50, 0, 50, 25, 0, 25}});
  AddFlatSquare(&cells[0][0], 0, 0, 50, 50, -5);
  BuildCollisionGrid(1, 1, 0, 0, cells);
  float x = 10, y = 1, z = 10;
  if (ObjectFloorCollision(&x, &y, &z, 0, -10, 0)) {
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
  }
  EXPECT_TRUE(std::isfinite(PlayerTargetRotationX));
  EXPECT_TRUE(std::isfinite(PlayerTargetRotationZ));

  const float inf = INFINITY, nan = NAN;
  struct Case {
    float x, y, z, dx, dy, dz;
  } cases[] = {
      {nan, 1, 10, 0, -2, 0},  {10, nan, 10, 0, -2, 0}, {10, 1, inf, 0, -2, 0},        {10, 1, 10, 0, nan, 0},
      {10, 1, 10, 0, -inf, 0}, {10, 1, 10, 0, 0, 0},    {10, 1, 10, 3e38f, -3e38f, 0},
  };
  for (const Case& c : cases) {
    x = c.x, y = c.y, z = c.z;
    ObjectFloorCollision(&x, &y, &z, c.dx, c.dy, c.dz);
    EXPECT_EQ(Collided, 0);
    EXPECT_TRUE(std::isfinite(PlayerTargetRotationX) && std::isfinite(PlayerTargetRotationZ));
  }

  // An empty level (no cells) finds nothing.
  ReleaseLevelModel(&LevelModel);
  x = 10, y = 1, z = 10;
  EXPECT_EQ(ObjectFloorCollision(&x, &y, &z, 0, -2, 0), 0);
}

TEST_F(FloorCollision, TriangleNormal) {
  Vector3D n;
  const float up[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
  ASSERT_TRUE(FindTriangleNormal(up, &n));
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.z, 0.0f);
  const float line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  EXPECT_FALSE(FindTriangleNormal(line, &n));
  const float huge[9] = {0, 0, 0, 0, 0, 3e38f, 3e38f, 0, 0};
  EXPECT_FALSE(FindTriangleNormal(huge, &n));
}
