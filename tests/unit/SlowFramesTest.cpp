// A main game whose drawing cannot keep up with the frame rate: the frame
// driver runs the logic of the frames it missed, so the game keeps its speed.
// The loop's pacing is driven here with a counter of the test's own, which
// the draw hook moves on by as much as a slow drawing would take.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "CollisionGrid.h"
#include "PlayField.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

const uint64_t FREQUENCY = 1000000000ull;  // a nanosecond counter, as SDL's on Linux
uint64_t Counter = 0;
uint64_t DrawTicks = 0;  // how long a drawing takes
int Drawn = 0;

void SlowDraw() {
  Counter += DrawTicks;
  Drawn++;
}

// Runs the main loop's frame pacing for the given seconds of counter time,
// as main does: a pass every tenth of a millisecond, a frame when one is
// due, caught up first when it is late. Returns the logic steps run.
int RunLoop(double seconds, int* lastCatchUp = nullptr, int* lateFrames = nullptr) {
  uint64_t end = Counter + (uint64_t)(seconds * (double)FREQUENCY);
  int steps = 0;
  while (Counter < end) {
    Counter += 100000;
    uint64_t deadline = FrameNextTicks;
    if (!CheckFrameDue(Counter, &FrameNextTicks, FrameTicks)) continue;
    int caught = CatchUpMainGame(deadline, Counter);
    if (lastCatchUp) *lastCatchUp = caught;
    if (lateFrames) *lateFrames += caught > 0;
    steps += caught + 1;
    ProcessMainGame();
  }
  return steps;
}

// Holds up for ten seconds from a standing start on a long flat floor, with
// drawings that take drawMs each; returns the distance run.
float RunTenSeconds(double drawMs, int* steps, int* lateFrames) {
  GridCells cells = EmptyGridCells(60, 4);
  AddHeightfield(&cells, -100, -100, 10.0f, [](float, float) { return 0.0f; });
  BuildCollisionGrid(60, 4, -100, -100, cells);
  StartPlay();
  EXPECT_TRUE(PlacePlayer(0, 0, 0, 1, 0));
  DrawMainGameFrame = SlowDraw;
  Frequency = FREQUENCY;
  FrameTicks = CalculateFrameTicks(FREQUENCY, 60);
  FrameNextTicks = Counter;
  DrawTicks = (uint64_t)(drawMs * 1e6);
  Drawn = 0;
  PlayKeys[SDL_SCANCODE_UP] = 1;
  *steps = RunLoop(10.0, nullptr, lateFrames);
  float distance = Player[0].zPos;
  ReleaseLevelModel(&LevelModel);
  return distance;
}

}  // namespace

TEST(SlowFrames, MissedPeriodsAreCountedFromTheDeadline) {
  struct Case {
    uint64_t current, deadline;
    int32_t ticks;
    int missed;
  } cases[] = {
      {101, 100, 10, 0}, {110, 100, 10, 0}, {111, 100, 10, 1}, {121, 100, 10, 2},
      {100, 100, 10, 0}, {50, 100, 10, 0},  {1000, 100, 0, 0}, {100 + 4000000001ull, 100, 1, 2147483647},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountMissedFrames(c.current, c.deadline, c.ticks), c.missed) << c.current << " after " << c.deadline;
}

// Ten seconds of holding up run as far with a drawing that takes 40 ms (25
// pictures a second) as with one that takes no time, within one frame's
// step: the game keeps its speed.
TEST(SlowFrames, SlowDrawingKeepsTheGamesSpeed) {
  int fastSteps, slowSteps, fastLate = 0, slowLate = 0;
  float fast = RunTenSeconds(0.0, &fastSteps, &fastLate);
  float slow = RunTenSeconds(40.0, &slowSteps, &slowLate);
  printf("full speed: %d steps, %.1f units; 25 pictures a second: %d steps in %d pictures, %.1f units\n", fastSteps,
         fast, slowSteps, Drawn, slow);
  EXPECT_NEAR(Drawn, 250, 1);
  EXPECT_EQ(fastLate, 0) << "drawing that keeps up never catches up";
  EXPECT_GT(slowLate, 200);
  EXPECT_NEAR(slow, fast, 2.41f);
  EXPECT_NEAR(slowSteps, fastSteps, 1);
  EXPECT_GT(fast, 1000.0f);
}

// A drawing that keeps up (5 ms of a 16.7 ms period) leaves every frame to
// the loop's own rule: one step a frame, the next deadline counted from the
// frame's start.
TEST(SlowFrames, FramesOnTimeAreNotCaughtUp) {
  int steps, late = 0;
  RunTenSeconds(5.0, &steps, &late);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(steps, Drawn);
  EXPECT_NEAR(steps, 600, 1);
}

// Drawing at 10 pictures a second (100 ms) misses five periods a frame but
// makes up at most four: 5 steps a picture after the first, 50 a second.
TEST(SlowFrames, CatchUpIsLimitedToFourSteps) {
  int steps, late = 0;
  RunTenSeconds(100.0, &steps, &late);
  EXPECT_EQ(steps, 5 * Drawn - 4);
  EXPECT_EQ(late, Drawn - 1);
  EXPECT_NEAR(steps, 500, 5);
}

// The title screen is not caught up, nor the main game's set-up call.
TEST(SlowFrames, OnlyARunningGameCatchesUp) {
  MainGameMode = 0;
  FrameTicks = 10;
  EXPECT_EQ(CatchUpMainGame(100, 200), 0);
  EXPECT_EQ(MainGameMode, 0);
}
