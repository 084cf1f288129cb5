// The F3 frame counter: drawn frames and logic steps per second.
#include <gtest/gtest.h>

#include <cstring>

#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "platform/Input.h"
#include "world/Player.h"

namespace {

const uint64_t FREQUENCY = 1000000;  // counter ticks a second

std::string Lines() {
  char frames[16], steps[16];
  FormatFrameCounter(frames, steps);
  return std::string(frames) + "|" + steps;
}

TEST(FrameCounter, CountsEachWholeSecond) {
  EXPECT_EQ(Lines(), "FPS 0|LOGIC 0");
  uint64_t now = 5 * FREQUENCY;
  CountDrawnFrame(now, FREQUENCY);  // the first frame starts the first second
  for (int i = 1; i <= 60; i++) {
    CountLogicStep();
    CountDrawnFrame(now + i * FREQUENCY / 60, FREQUENCY);
  }
  EXPECT_EQ(DrawnFramesPerSecond, 60);
  EXPECT_EQ(LogicStepsPerSecond, 60);
  EXPECT_EQ(Lines(), "FPS 60|LOGIC 60");

  // A slow second: 20 frames drawn, each after three logic steps (a catch-up).
  now += FREQUENCY;
  for (int i = 1; i <= 20; i++) {
    for (int s = 0; s < 3; s++) CountLogicStep();
    CountDrawnFrame(now + i * FREQUENCY / 20, FREQUENCY);
  }
  EXPECT_EQ(Lines(), "FPS 20|LOGIC 60");
}

TEST(FrameCounter, KeepsTheLastFiguresUntilASecondHasPassed) {
  CountDrawnFrame(FREQUENCY, FREQUENCY);
  for (int i = 1; i <= 30; i++) CountDrawnFrame(FREQUENCY + i * FREQUENCY / 30, FREQUENCY);
  EXPECT_EQ(DrawnFramesPerSecond, 30);
  for (int i = 1; i < 10; i++) CountDrawnFrame(2 * FREQUENCY + i * FREQUENCY / 20, FREQUENCY);
  EXPECT_EQ(DrawnFramesPerSecond, 30);
  // A second that closes late is scaled to one second: 10 frames in 1.25 s is 8.
  CountDrawnFrame(2 * FREQUENCY + FREQUENCY * 5 / 4, FREQUENCY);
  EXPECT_EQ(DrawnFramesPerSecond, 8);
}

TEST(FrameCounter, F3ShowsAndHides) {
  EXPECT_FALSE(FrameCounterShown);
  ToggleFrameCounter();
  EXPECT_TRUE(FrameCounterShown);
  ToggleFrameCounter();
  EXPECT_FALSE(FrameCounterShown);
}

TEST(FrameCounter, EveryRunningMainGameStepCounts) {
  // The set-up call is no step; each running one is, paused or not. The
  // debug mode keeps the player still, so no level is needed.
  uint8_t noKeys[512] = {};
  keys = noKeys;
  Debug = 1;
  CountDrawnFrame(FREQUENCY, FREQUENCY);
  StepMainGame();
  for (int i = 0; i < 7; i++) StepMainGame();
  PauseV = 1;
  for (int i = 0; i < 3; i++) StepMainGame();
  CountDrawnFrame(2 * FREQUENCY, FREQUENCY);
  EXPECT_EQ(LogicStepsPerSecond, 10);
  EXPECT_EQ(DrawnFramesPerSecond, 1);
}

}  // namespace
