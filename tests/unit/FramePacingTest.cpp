#include <gtest/gtest.h>

#include "core/KeltoEngine.h"

namespace {

TEST(FramePacing, PeriodIsTheTruncatedQuotient) {
  const struct {
    uint64_t frequency;
    int rate;
    int32_t ticks;
  } cases[] = {
      {1000000000ull, 60, 16666666},
      {1000000000ull, 144, 6944444},
      {1000, 7, 142},
      {50, 60, 0},                 // a rate above the frequency: every pass may run a frame
      {1000000000ull, 0, 16666666},   // no rate at all reads as 60
      {1000000000ull, -30, 16666666}, // nor does a negative one
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalculateFrameTicks(c.frequency, c.rate), c.ticks)
        << c.frequency << " / " << c.rate;
}

TEST(FramePacing, DeadlineIsCountedFromTheFramesStart) {
  uint64_t next = 100;
  const int32_t ticks = 10;
  // The deadline must be strictly passed.
  EXPECT_FALSE(CheckFrameDue(100, &next, ticks));
  EXPECT_EQ(next, 100u);
  EXPECT_TRUE(CheckFrameDue(101, &next, ticks));
  EXPECT_EQ(next, 111u);
  EXPECT_FALSE(CheckFrameDue(105, &next, ticks));
  EXPECT_FALSE(CheckFrameDue(111, &next, ticks));
  // A late frame is not made up: one frame runs and the next deadline is
  // measured from it, not from the deadline that was missed.
  EXPECT_TRUE(CheckFrameDue(157, &next, ticks));
  EXPECT_EQ(next, 167u);
  EXPECT_FALSE(CheckFrameDue(158, &next, ticks));
}

TEST(FramePacing, ZeroPeriodRunsAFrameWheneverTheCounterMoved) {
  uint64_t next = 5;
  EXPECT_TRUE(CheckFrameDue(6, &next, 0));
  EXPECT_FALSE(CheckFrameDue(6, &next, 0));
  EXPECT_TRUE(CheckFrameDue(7, &next, 0));
}

}  // namespace
