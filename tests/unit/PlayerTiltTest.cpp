#include <gtest/gtest.h>
#include "world/Player.h"

// From level to a target of 1.0: the first step only starts the blend, the next
// ten move a tenth each, and the tenth of them lands on the target and ends it.
TEST(PlayerTilt, ArrivesOnTheEleventhStep) {
  PlayerTargetRotationZ = 1.0f;
  StepPlayerTilt();
  EXPECT_EQ(PlayerRotationZ, 0.0f);
  EXPECT_EQ(PlayerRotationTimerZ, 1);
  for (int step = 1; step <= 10; ++step) {
    StepPlayerTilt();
    EXPECT_NEAR(PlayerRotationZ, 0.1f * step, 1e-6f) << "step " << step;
    EXPECT_EQ(PlayerRotationTimerZ, step == 10 ? 0 : step + 1);
  }
  EXPECT_EQ(PlayerRotationZ, 1.0f);
  EXPECT_EQ(PlayerPrevRotationZ, 1.0f);
  // The other axis had no target change and never moved.
  EXPECT_EQ(PlayerRotationX, 0.0f);
  EXPECT_EQ(PlayerRotationTimerX, 0);
  // Settled: further steps change nothing.
  StepPlayerTilt();
  EXPECT_EQ(PlayerRotationZ, 1.0f);
  EXPECT_EQ(PlayerRotationTimerZ, 0);
}

// Halfway towards 1.0 the target becomes 0.5: the running blend keeps its start
// tilt and its timer and heads for the new target.
TEST(PlayerTilt, TargetChangedMidBlendIsTakenUp) {
  PlayerTargetRotationX = 1.0f;
  for (int i = 0; i < 6; ++i) StepPlayerTilt();  // start + five moves
  EXPECT_NEAR(PlayerRotationX, 0.5f, 1e-6f);
  EXPECT_EQ(PlayerRotationTimerX, 6);
  PlayerTargetRotationX = 0.5f;
  StepPlayerTilt();
  EXPECT_NEAR(PlayerRotationX, (0.0f * 4 + 0.5f * 6) * 0.1f, 1e-6f);
  EXPECT_EQ(PlayerRotationTimerX, 7);
  EXPECT_EQ(PlayerPrevRotationX, 0.0f);
  for (int i = 0; i < 4; ++i) StepPlayerTilt();
  EXPECT_EQ(PlayerRotationX, 0.5f);
  EXPECT_EQ(PlayerPrevRotationX, 0.5f);
  EXPECT_EQ(PlayerRotationTimerX, 0);
}

// A target that returns to the start tilt mid-blend is still followed to the
// end: the drawn tilt must not stay stranded between the two.
TEST(PlayerTilt, TargetReturningToStartEndsOnIt) {
  PlayerTargetRotationZ = 0.3f;
  for (int i = 0; i < 4; ++i) StepPlayerTilt();
  EXPECT_GT(PlayerRotationZ, 0.0f);
  PlayerTargetRotationZ = 0.0f;
  for (int i = 0; i < 12; ++i) StepPlayerTilt();
  EXPECT_EQ(PlayerRotationZ, 0.0f);
  EXPECT_EQ(PlayerRotationTimerZ, 0);
}

// Clearing the target leaves the drawn tilt; the blend then brings it back.
TEST(PlayerTilt, ResetClearsTargetsOnly) {
  PlayerTargetRotationZ = 0.4f;
  PlayerTargetRotationX = -0.2f;
  for (int i = 0; i < 11; ++i) StepPlayerTilt();
  ResetPlayerRotation();
  EXPECT_EQ(PlayerTargetRotationZ, 0.0f);
  EXPECT_EQ(PlayerTargetRotationX, 0.0f);
  EXPECT_EQ(PlayerRotationZ, 0.4f);
  EXPECT_EQ(PlayerRotationX, -0.2f);
  for (int i = 0; i < 11; ++i) StepPlayerTilt();
  EXPECT_EQ(PlayerRotationZ, 0.0f);
  EXPECT_EQ(PlayerRotationX, 0.0f);
}
