#include <gtest/gtest.h>

#include <vector>

#include "core/KeltoEngine.h"
#include "core/Pacing.h"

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
      {50, 60, 0},                     // a rate above the frequency: every pass may run a frame
      {1000000000ull, 0, 16666666},    // no rate at all reads as 60
      {1000000000ull, -30, 16666666},  // nor does a negative one
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalculateFrameTicks(c.frequency, c.rate), c.ticks) << c.frequency << " / " << c.rate;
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

TEST(FramePacing, SleepsAllButTheLastMillisecond) {
  const struct {
    uint64_t frequency, current, next;
    uint32_t sleep;  // microseconds
  } cases[] = {
      {1000000000ull, 0, 16666666, 15666},  // a whole frame left: all but 1 ms of it
      {1000000000ull, 10000000, 16666666, 5666},
      {1000000000ull, 15666666, 16666666, 0},  // exactly a millisecond and a tick left: spun
      {1000000000ull, 16000000, 16666666, 0},  // less than a millisecond left
      {1000000000ull, 16666666, 16666666, 0},  // due on the next tick
      {1000000000ull, 16666667, 16666666, 0},  // due
      {1000000000ull, 99000000, 16666666, 0},  // late
      {1000, 100, 116, 16000},                 // a millisecond counter
      {1000, 100, 101, 1000},
      {1000, 100, 100, 0},
      {1000000000ull, 0, 900000000, FRAME_SLEEP_LIMIT_MICROSECONDS},  // a long frame: slept in parts
      {1000000000ull, 0, UINT64_MAX - 1, FRAME_SLEEP_LIMIT_MICROSECONDS},
      {0, 0, 100, 0},  // no counter rate: no sleep
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindFrameSleep(c.current, c.next, c.frequency), c.sleep)
        << c.current << " to " << c.next << " at " << c.frequency << " ticks a second";
}

// A fake clock of counter ticks (a nanosecond each) that only moves when the
// simulated loop works or sleeps; the fake sleep moves it by the time asked
// for plus the oversleep of this test.
struct FakeClock {
  uint64_t now = 0;
  uint64_t oversleep = 0;  // ticks the sleep lasts beyond what was asked
  uint64_t readTicks = 0;  // ticks one read of the counter takes
  std::vector<uint32_t> sleeps;
  int reads = 0;
} Clock;

uint64_t FakeRead() {
  Clock.reads++;
  Clock.now += Clock.readTicks;
  return Clock.now;
}

void FakeSleep(uint32_t microseconds) {
  Clock.sleeps.push_back(microseconds);
  Clock.now += (uint64_t)microseconds * 1000 + Clock.oversleep;
}

struct LoopRun {
  std::vector<uint64_t> lateness;  // ticks past its deadline each frame started
  uint64_t slept = 0;              // ticks spent in sleeps
  int passes = 0;                  // passes, each pumping events once
};

// Runs the main loop's passes on the fake clock: each pass costs passTicks
// (pumping events and reading the counter), a frame frameTicks, and the sleep
// comes after the frame check, as in main.
LoopRun RunLoop(int frames, int32_t period, uint64_t passTicks, uint64_t frameTicks, uint64_t oversleep,
                uint64_t readTicks = 1) {
  Clock = FakeClock();
  Clock.oversleep = oversleep;
  Clock.readTicks = readTicks;
  FrameSleep = FakeSleep;
  ReadFrameCounter = FakeRead;
  const uint64_t frequency = 1000000000ull;
  uint64_t next = Clock.now;
  LoopRun run;
  while ((int)run.lateness.size() < frames) {
    run.passes++;
    Clock.now += passTicks;
    uint64_t current = SpinToDeadline(Clock.now, next, frequency);
    uint64_t deadline = next + 1;
    if (CheckFrameDue(current, &next, period)) {
      run.lateness.push_back(current - deadline);
      Clock.now += frameTicks;
    }
    uint64_t before = Clock.now;
    SleepBeforeFrame(Clock.now, next, frequency);
    run.slept += Clock.now - before;
  }
  return run;
}

// Idle at 60 frames a second, with passes of 2 microseconds and frames of
// 3 ms: every frame after the first starts within one pass of its deadline,
// as a spinning loop would start it, and the loop sleeps through all but
// about a millisecond of each frame's idle time.
TEST(FramePacing, SleepingLoopStartsFramesOnTime) {
  const int32_t period = 16666666;
  LoopRun run = RunLoop(120, period, 2000, 3000000, 0);
  for (size_t i = 1; i < run.lateness.size(); i++) EXPECT_LE(run.lateness[i], 2000u) << "frame " << i;
  uint64_t idle = 119 * (uint64_t)(period - 3000000);
  EXPECT_GT(run.slept, idle * 9 / 10);
  EXPECT_LE(Clock.sleeps.size(), 120u * 2);
  for (uint32_t s : Clock.sleeps) EXPECT_LE(s, (uint32_t)(period / 1000));
}

// A sleep that lasts up to a millisecond longer than asked still ends before
// the deadline, so frames start as precisely; one that overshoots further
// makes the frame late by the excess only, and the next frames keep the
// period measured from each late start (nothing is made up).
TEST(FramePacing, OversleepingBeyondTheSpunMillisecondDelaysOnlyByTheExcess) {
  const int32_t period = 16666666;
  LoopRun onTime = RunLoop(30, period, 2000, 3000000, 900000);
  for (size_t i = 1; i < onTime.lateness.size(); i++) EXPECT_LE(onTime.lateness[i], 2000u) << "frame " << i;

  LoopRun late = RunLoop(30, period, 2000, 3000000, 1500000);
  for (size_t i = 1; i < late.lateness.size(); i++) {
    EXPECT_GE(late.lateness[i], 500000u - 2000u) << "frame " << i;
    EXPECT_LE(late.lateness[i], 500000u + 2000u) << "frame " << i;
  }
}

// Passes of 20 microseconds (pumping events is slow) would start a frame up
// to a whole pass late; the last stretch spun on the counter alone starts it
// within one read of its deadline, while events are still pumped in every
// pass, the last of them at most one pass and the spun stretch before it.
TEST(FramePacing, LastMicrosecondsSpinOnTheCounterAlone) {
  const int32_t period = 16666666;
  const uint64_t pass = 20000, read = 40, spin = FRAME_COUNTER_SPIN_MICROSECONDS * 1000ull;
  LoopRun run = RunLoop(60, period, pass, 3000000, 0, read);
  for (size_t i = 1; i < run.lateness.size(); i++) EXPECT_LE(run.lateness[i], read) << "frame " << i;
  // The millisecond before each deadline is still passed through pass by pass.
  EXPECT_GE(run.passes, 59 * (int)((1000000 - spin) / (pass + read)));
  EXPECT_LE(Clock.reads, 60 * (int)((spin + pass) / read + 2));

  // Far from the deadline, or past it, the value read is kept and nothing more is read.
  Clock = FakeClock();
  Clock.readTicks = read;
  const uint64_t frequency = 1000000000ull;
  EXPECT_EQ(SpinToDeadline(1000, 1000 + spin + 1, frequency), 1000u);
  EXPECT_EQ(SpinToDeadline(5000, 4999, frequency), 5000u);
  EXPECT_EQ(Clock.reads, 0);
  // At the deadline itself the frame is not due yet: one more read.
  Clock.now = 1000;
  EXPECT_EQ(SpinToDeadline(1000, 1000, frequency), 1000u + read);
  EXPECT_EQ(SpinToDeadline(1000, 1000 + spin, frequency), 1000u + spin + read);
  EXPECT_EQ(SpinToDeadline(0, 0, 0), 0u);  // no counter: nothing to wait for
}

// Frames longer than the period leave nothing to sleep: no sleep at all, and
// each frame follows the last at once, as before.
TEST(FramePacing, OverrunningFramesNeverSleep) {
  LoopRun run = RunLoop(20, 16666666, 2000, 20000000, 0);
  EXPECT_TRUE(Clock.sleeps.empty());
  for (size_t i = 1; i < run.lateness.size(); i++) EXPECT_LE(run.lateness[i], 20000000u - 16666666u + 2000u);
}

}  // namespace
