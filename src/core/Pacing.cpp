#include "core/Pacing.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

static void SleepThread(uint32_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }

void (*FrameSleep)(uint32_t microseconds) = SleepThread;
uint64_t (*ReadFrameCounter)() = SDL_GetPerformanceCounter;

uint32_t FindFrameSleep(uint64_t current, uint64_t next, uint64_t frequency) {
  // The frame is due once the counter is past next, at next + 1.
  if (frequency == 0 || current > next) return 0;
  uint64_t left = next - current;
  if (left < UINT64_MAX) left++;
  // More than the longest sleep is left: no need to count it exactly (and the
  // product below stays far from overflowing).
  if (left > frequency) left = frequency;
  uint64_t microseconds = left * 1000000 / frequency;
  if (microseconds <= FRAME_SPIN_MICROSECONDS) return 0;
  microseconds -= FRAME_SPIN_MICROSECONDS;
  if (microseconds > FRAME_SLEEP_LIMIT_MICROSECONDS) microseconds = FRAME_SLEEP_LIMIT_MICROSECONDS;
  return (uint32_t)microseconds;
}

void SleepBeforeFrame(uint64_t current, uint64_t next, uint64_t frequency) {
  uint32_t microseconds = FindFrameSleep(current, next, frequency);
  if (microseconds > 0) FrameSleep(microseconds);
}

uint64_t SpinToDeadline(uint64_t current, uint64_t next, uint64_t frequency) {
  if (frequency == 0 || current > next || next - current > frequency * FRAME_COUNTER_SPIN_MICROSECONDS / 1000000)
    return current;
  while (current <= next) current = ReadFrameCounter();
  return current;
}
