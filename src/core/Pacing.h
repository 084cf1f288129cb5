// The main loop's wait between frames. The loop used to spin on the counter
// until the next frame was due, burning a whole core on an idle title screen;
// now it sleeps while more than about a millisecond remains and spins only
// through the rest, so frames start as precisely as before. The last few tens
// of microseconds are spun on the counter alone: a pass that pumps events
// takes several microseconds, and the frame would start up to a whole pass
// after its deadline. Which frame runs when is still decided by CheckFrameDue
// alone.
#pragma once
#include <cstdint>

enum {
  FRAME_SPIN_MICROSECONDS = 1000,          // the last stretch before a deadline is spun, not slept
  FRAME_SLEEP_LIMIT_MICROSECONDS = 50000,  // one sleep at most, so events are read between them
  FRAME_COUNTER_SPIN_MICROSECONDS = 50,    // the very last stretch, spun without pumping events
};

// Microseconds the loop may sleep at counter value current when the next
// frame is due once the counter passes next: all of the time left but the
// last millisecond, at most FRAME_SLEEP_LIMIT_MICROSECONDS; 0 when no more
// than a millisecond is left or the frame is already due.
uint32_t FindFrameSleep(uint64_t current, uint64_t next, uint64_t frequency);
// Sleeps through FrameSleep for FindFrameSleep's time, when there is any.
void SleepBeforeFrame(uint64_t current, uint64_t next, uint64_t frequency);
// The counter value a pass goes on with, given the value current it just
// read: when the deadline (the counter passing next) is at most
// FRAME_COUNTER_SPIN_MICROSECONDS away, reads the counter through
// ReadFrameCounter until it passes next and returns the last value read;
// otherwise current itself.
uint64_t SpinToDeadline(uint64_t current, uint64_t next, uint64_t frequency);
// How the loop reads the counter while it spins (SDL's performance counter);
// tests put a fake clock in its place.
extern uint64_t (*ReadFrameCounter)();
// How the loop sleeps (the thread sleeps for that many microseconds); tests
// put a fake clock's sleep in its place.
extern void (*FrameSleep)(uint32_t microseconds);
