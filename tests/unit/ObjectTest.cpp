#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "CollisionGrid.h"
#include "DataFolder.h"
#include "assets/Reader.h"
#include "platform/Math.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

// A player standing at (10, 0, 20) on the ground: its centre is 3.5 up.
void PlacePlayer() {
  Player[0].xPos = 10;
  Player[0].yPos = 0;
  Player[0].zPos = 20;
  Player[0].floorProbeY = -3.5f;
}

}  // namespace

// The touch radius is 6 from the player's centre, exclusive, along any axis.
TEST(Objects, RingCollectedInsideSixUnits) {
  PlacePlayer();
  struct Case {
    float dx, dy, dz;
    uint8_t kind;
  } cases[] = {
      {6.0f, 0, 0, OBJECT_RING},      {5.99f, 0, 0, OBJECT_SPARKLE}, {0, 6.0f, 0, OBJECT_RING},
      {0, -5.99f, 0, OBJECT_SPARKLE}, {0, 0, -6.0f, OBJECT_RING},    {0, 0, 5.99f, OBJECT_SPARKLE},
  };
  int slot = 0;
  for (const Case& c : cases) {
    LevelObjects[slot] = {OBJECT_RING, 0, 10 + c.dx, 3.5f + c.dy, 20 + c.dz, 0, 1};
    ++slot;
  }
  // A ring on the player whose slot is not in use is left alone.
  LevelObjects[slot] = {OBJECT_RING, 0, 10, 3.5f, 20, 0, 0};
  ProcessObjects();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LevelObjects[i].kind, cases[i].kind) << "case " << i;
  EXPECT_EQ(LevelObjects[slot].kind, OBJECT_RING);
  EXPECT_EQ(ObjectLoop, LEVEL_OBJECT_COUNT);
}

// Collected on frame 0, the ring sparkles with timers 0..15 (four phases of
// four frames), then its slot is empty but still in use.
TEST(Objects, SparkleLastsSixteenFramesInFourPhases) {
  PlacePlayer();
  LevelObjects[3] = {OBJECT_RING, 0, 10, 3.5f, 20, 0, 1};
  const float turns[4] = {0.0f, 1.57f, 3.1415927f, 4.7115927f};
  int sparkleFrames = 0;
  for (int frame = 0; frame < 20; ++frame) {
    ProcessObjects();
    Player[0].xPos = 100;  // walk away so the slot is not collected again
    const LevelObject& o = LevelObjects[3];
    if (o.kind != OBJECT_SPARKLE) break;
    float rotX = -1;
    ASSERT_TRUE(SparkleRotation(o.timer, &rotX));
    EXPECT_EQ(o.timer, frame);
    EXPECT_EQ(rotX, turns[frame / 4]) << "frame " << frame;
    ++sparkleFrames;
  }
  EXPECT_EQ(sparkleFrames, 16);
  EXPECT_EQ(LevelObjects[3].kind, OBJECT_NONE);
  EXPECT_EQ(LevelObjects[3].inUse, 1);
  float rotX = 0;
  EXPECT_FALSE(SparkleRotation(16, &rotX));
}

TEST(Objects, SpringLaunchesOnEveryFrameOfContact) {
  PlacePlayer();
  LevelObjects[7] = {OBJECT_SPRING, 0, 10, 1.8f, 20, 0, 1};
  for (int frame = 0; frame < 3; ++frame) {
    Player[0].yVelocity = -1.0f;
    Player[0].inAir = 0;
    ProcessObjects();
    EXPECT_EQ(Player[0].yVelocity, 4.0f);
    EXPECT_EQ(Player[0].inAir, 1);
    EXPECT_EQ(LevelObjects[7].kind, OBJECT_SPRING);
  }
  Player[0].xPos = 30;
  Player[0].yVelocity = -1.0f;
  ProcessObjects();
  EXPECT_EQ(Player[0].yVelocity, -1.0f);
}

// The spring's launch speed and the movement step's limit on rising are one
// number: a thrown player keeps the launch speed, less one frame's gravity,
// through the next step, and a faster rise is cut back to the launch speed.
TEST(Objects, SpringThrowIsKeptByTheMovementStep) {
  PlacePlayer();
  Player[0].yPos = 100;  // over no level: nothing but the step acts on the rise
  LevelObjects[7] = {OBJECT_SPRING, 0, 10, 101.8f, 20, 0, 1};
  ProcessObjects();
  ASSERT_EQ(Player[0].yVelocity, PLAYER_LAUNCH_SPEED);
  ASSERT_EQ(Player[0].inAir, 1);
  LevelObjects[7].inUse = 0;
  ProcessPlayerMovement();
  EXPECT_EQ(Player[0].yVelocity, PLAYER_LAUNCH_SPEED - PLAYER_GRAVITY);
  EXPECT_EQ(Player[0].state, PLAYER_IN_AIR);

  Player[0].yVelocity = PLAYER_LAUNCH_SPEED + 2 * PLAYER_GRAVITY;
  ProcessPlayerMovement();
  EXPECT_EQ(Player[0].yVelocity, PLAYER_LAUNCH_SPEED);
}

// The spin advances 0.05 a frame and wraps back past 2pi - 0.05.
TEST(Objects, AngleTimerWrapsAfterOneTurn) {
  float highest = 0;
  for (int frame = 1; frame <= 126; ++frame) {
    ProcessObjects();
    if (AngleTimer > highest) highest = AngleTimer;
    if (frame == 125) { EXPECT_NEAR(AngleTimer, 6.25f, 1e-4f); }
  }
  EXPECT_NEAR(AngleTimer, 0.0168147f, 1e-4f);
  EXPECT_LE(highest, 6.2331853f + 0.05f + 1e-5f);
}

// A free slot at the counter is reused without advancing; a taken one is
// passed by exactly one, and the top slot wraps to 1000.
TEST(Objects, CreateObjectSlotChoice) {
  EXPECT_EQ(TempObjectPos, 868);
  CreateObject(OBJECT_RING, 7, 1, 2, 3);
  EXPECT_EQ(TempObjectPos, 868);
  const LevelObject& first = LevelObjects[868];
  EXPECT_EQ(first.kind, OBJECT_RING);
  EXPECT_EQ(first.subKind, 7);
  EXPECT_EQ(first.inUse, 1);
  EXPECT_EQ(first.x, 1);
  EXPECT_EQ(first.y, 2);
  EXPECT_EQ(first.z, 3);
  CreateObject(OBJECT_SPRING, 0, 4, 5, 6);
  EXPECT_EQ(TempObjectPos, 869);
  EXPECT_EQ(LevelObjects[869].kind, OBJECT_SPRING);

  // The slot after a taken one is overwritten whether free or not.
  LevelObjects[870] = {OBJECT_RING, 0, 0, 0, 0, 9, 1};
  CreateObject(OBJECT_SPRING, 0, 7, 8, 9);
  EXPECT_EQ(TempObjectPos, 870);
  EXPECT_EQ(LevelObjects[870].kind, OBJECT_SPRING);
  EXPECT_EQ(LevelObjects[870].timer, 0);

  TempObjectPos = 1099;
  LevelObjects[1099].kind = OBJECT_RING;
  CreateObject(OBJECT_RING, 0, 1, 1, 1);
  EXPECT_EQ(TempObjectPos, 1000);
  EXPECT_EQ(LevelObjects[1000].kind, OBJECT_RING);
  EXPECT_EQ(LevelObjects[1000].inUse, 1);
}

namespace {

class Shadow : public testing::Test {
 protected:
  void SetUp() override {
    // A flat floor at y 0 over a 4 x 4 grid from the origin; the first cell's
    // floor reaches far before the grid.
    GridCells cells = EmptyGridCells(4, 4);
    AddFlatSquare(&cells[0][0], -500, -500, 50, 50, 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (r || c) AddFlatSquare(&cells[r][c], 50.0f * c, 50.0f * r, 50.0f * (c + 1), 50.0f * (r + 1), 0);
    BuildCollisionGrid(4, 4, 0, 0, cells);
  }
  void TearDown() override { ReleaseLevelModel(&LevelModel); }
};

}  // namespace

// A ring's shadow (half extents 2 and 1) keeps its size up to 15 units below
// the point 1 under the ring, shrinks beyond, fades past 22.5 and is gone past
// the search's end 29 units under the ring.
TEST_F(Shadow, SizeAndAlphaByHeight) {
  struct Case {
    float height;
    bool drawn;
    float halfWidth, halfDepth;
    uint32_t alpha;
  } cases[] = {
      {10, true, 2.0f, 1.0f, 127},
      {20, true, 1.468f, 0.734f, 127},
      {25, true, 0.8013f, 0.4007f, 102},
      {31, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    VertexColour quad[4] = {};
    bool drawn = PlaceModelShadow(60, c.height, 70, -30, 2, 1, 0, quad);
    ASSERT_EQ(drawn, c.drawn) << c.height;
    EXPECT_EQ(Collided, c.drawn ? 1 : 0);
    if (!drawn) continue;
    EXPECT_NEAR(quad[3].x, c.halfWidth, 1e-3f) << c.height;
    EXPECT_NEAR(quad[0].z, c.halfDepth, 1e-3f) << c.height;
    EXPECT_EQ(quad[0].x, -quad[3].x);
    EXPECT_EQ(quad[3].z, -quad[0].z);
    for (const VertexColour& v : quad) {
      EXPECT_EQ(v.colour, (c.alpha << 24) | 0x010101u) << c.height;
      EXPECT_EQ(v.y, 0.0f);
    }
    EXPECT_EQ(quad[0].u, 0.05f);
    EXPECT_EQ(quad[3].v, 0.99f);
    // Placed on the floor point, lifted by a hundredth of the unscaled half depth.
    EXPECT_NEAR(MatrixObject.m[3][0], 60, 1e-4f);
    EXPECT_NEAR(MatrixObject.m[3][1], 0.01f, 1e-6f);
    EXPECT_NEAR(MatrixObject.m[3][2], 70, 1e-4f);
  }
}

// The shadow turns with its owner's yaw and lies on a tilted floor.
TEST_F(Shadow, TurnsWithYawAndTiltsToTheFloor) {
  VertexColour quad[4];
  ASSERT_TRUE(PlaceModelShadow(60, 5, 70, -30, 2, 1, 1.5707964f, quad));
  // A quarter turn about y takes the quad's x axis to -z.
  EXPECT_NEAR(MatrixObject.m[0][0], 0, 1e-6f);
  EXPECT_NEAR(MatrixObject.m[0][2], -1, 1e-6f);

  // A floor rising along x: y = 0.5 x, normal (-1, 2, 0) / sqrt 5.
  GridCells cells = EmptyGridCells(1, 1);
  cells[0][0].push_back({{0, 0, 0, 0, 0, 50, 50, 25, 0}});
  cells[0][0].push_back({{50, 25, 0, 0, 0, 50, 50, 25, 50}});
  BuildCollisionGrid(1, 1, 0, 0, cells);
  ASSERT_TRUE(PlaceModelShadow(20, 15, 20, -30, 2, 1, 0, quad));
  // The quad's own x axis follows the slope's rise.
  float ax = MatrixObject.m[0][0], ay = MatrixObject.m[0][1];
  EXPECT_NEAR(ay / ax, 0.5f, 1e-4f);
  EXPECT_NEAR(MatrixObject.m[3][1], 10.01f, 1e-3f);
}

TEST_F(Shadow, NoneFarBeforeTheGrid) {
  VertexColour quad[4];
  // The first cell's floor lies under both points; only the window decides.
  EXPECT_TRUE(PlaceModelShadow(-99, 5, 10, -30, 2, 1, 0, quad));
  EXPECT_FALSE(PlaceModelShadow(-101, 5, 10, -30, 2, 1, 0, quad));
  EXPECT_EQ(Collided, 0);
  EXPECT_FALSE(PlaceModelShadow(10, 5, -101, -30, 2, 1, 0, quad));
  EXPECT_FALSE(PlaceModelShadow(NAN, 5, 10, -30, 2, 1, 0, quad));
  EXPECT_FALSE(PlaceModelShadow(10, INFINITY, 10, -30, 2, 1, 0, quad));
}

// Over a floating step (a closed box whose top is 22, bottom 16, over ground
// at 0), the shadow of a player standing on it, and of a ring above it, lies
// on the step's top: the nearest floor below, not the box's underside or the
// ground beneath, whichever cell or triangle the search meets first. Beside
// the step it lies on the ground.
TEST(ShadowOnAStep, LiesOnTheNearestFloorBelow) {
  GridCells cells = EmptyGridCells(4, 4);
  AddHeightfield(&cells, -100, -100, 10.0f, [](float, float) { return 0.0f; });
  AddBox(&cells, -100, -100, -25, 25, 16, 22, -25, 25);  // across four cells
  BuildCollisionGrid(4, 4, -100, -100, cells);
  struct Case {
    float x, y, z, floor;
  } cases[] = {
      {0, 22, 0, 22}, {-24, 22, 24, 22}, {10, 22, -3, 22}, {0, 30, 0, 22},  // the step's top
      {40, 0, 0, 0},  {0, 10, 40, 0},                                       // beside it
  };
  for (const Case& c : cases) {
    VertexColour quad[4];
    ASSERT_TRUE(PlaceModelShadow(c.x, c.y, c.z, -30, 2.5f, 3.0f, 0, quad)) << c.x << ", " << c.z;
    EXPECT_NEAR(MatrixObject.m[3][1], c.floor + 0.03f, 1e-4f) << c.x << ", " << c.y << ", " << c.z;
  }
  ReleaseLevelModel(&LevelModel);
}

// The same on the default level: Dravo standing on the first floating step
// (its top at 22) has his shadow on the step's top.
TEST(ShadowOnAStep, DefaultLevelFirstStep) {
  ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  ASSERT_GT(LevelModel.rows, 0) << "no baked level";
  for (float x : {-20.0f, 0.0f, 15.0f}) {
    for (float z : {-385.0f, -365.0f, -345.0f}) {
      VertexColour quad[4];
      ASSERT_TRUE(PlaceModelShadow(x, 22, z, -30, 2.5f, 3.0f, 0, quad));
      EXPECT_NEAR(MatrixObject.m[3][1], 22.03f, 1e-3f) << x << ", " << z;
    }
  }
  ReleaseLevelModel(&LevelModel);
}
