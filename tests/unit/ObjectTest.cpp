#include <gtest/gtest.h>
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
  struct Case { float dx, dy, dz; uint8_t kind; } cases[] = {
      {6.0f, 0, 0, OBJECT_RING}, {5.99f, 0, 0, OBJECT_SPARKLE},
      {0, 6.0f, 0, OBJECT_RING}, {0, -5.99f, 0, OBJECT_SPARKLE},
      {0, 0, -6.0f, OBJECT_RING}, {0, 0, 5.99f, OBJECT_SPARKLE},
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

// The spin advances 0.05 a frame and wraps back past 2pi - 0.05.
TEST(Objects, AngleTimerWrapsAfterOneTurn) {
  float highest = 0;
  for (int frame = 1; frame <= 126; ++frame) {
    ProcessObjects();
    if (AngleTimer > highest) highest = AngleTimer;
    if (frame == 125) {
      EXPECT_NEAR(AngleTimer, 6.25f, 1e-4f);
    }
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
