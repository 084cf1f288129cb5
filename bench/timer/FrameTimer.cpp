// The frame timer of the benchmark harness (bench/frames), loaded into the
// real game or the floor program with LD_PRELOAD. It wraps three SDL calls:
//
// - SDL_GL_SwapWindow counts presented frames. The first one is the first
//   picture, timed from KELTO_TIMER_T0 (microseconds since the epoch, taken by
//   the harness just before it started the program). After KELTO_TIMER_WARMUP
//   frames it notes the process's CPU time (every thread: llvmpipe renders on
//   worker threads) and the wall clock; after KELTO_TIMER_FRAMES more it notes
//   them again, writes one line of results to KELTO_TIMER_OUT and asks the
//   program to quit with an SDL_QUIT event.
// - SDL_GetPerformanceCounter keeps the last value the program read: the main
//   loop reads the counter just before it runs a frame, so at the swap that
//   value is the frame's start. With KELTO_TIMER_RATE (the program's frame
//   rate) each frame's lateness is its start minus the previous start minus
//   the frame period, which is exactly how far past its deadline it began.
// - SDL_GetKeyboardState hands out a key array of its own when
//   KELTO_TIMER_KEYS is set: a list of "frame:+scancode" and "frame:-scancode"
//   presses and releases, applied after that many presented frames, so the
//   same stretch of play runs every time whatever the frame rate.
//
// Nothing here changes what the program draws or how it paces itself.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>

namespace {

const int MAX_FRAMES = 200000;  // lateness samples kept; more frames are still timed
const int MAX_KEY_EVENTS = 256;

struct KeyEvent {
  long frame;
  int scancode;
  bool down;
};

struct TimerState {
  bool configured = false;
  const char* outPath = nullptr;
  double t0 = 0;  // seconds since the epoch when the harness started the program
  long warmup = 0;
  long frames = 0;
  double rate = 0;  // frames per second the program paces to; 0: no lateness
  long presented = 0;
  double firstPicture = -1;
  double cpuStart = 0, wallStart = 0;
  bool done = false;
  Uint64 lastCounter = 0;
  Uint64 previousStart = 0;
  double lateness[MAX_FRAMES];  // seconds
  long latenessCount = 0;
  KeyEvent keyEvents[MAX_KEY_EVENTS];
  int keyEventCount = 0;
  int nextKeyEvent = 0;
  Uint8 keys[SDL_NUM_SCANCODES];
};

TimerState Timer;

double ReadClock(clockid_t id) {
  timespec t;
  clock_gettime(id, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double ReadEnvNumber(const char* name, double fallback) {
  const char* text = getenv(name);
  return text && *text ? atof(text) : fallback;
}

// "120:+82 240:-82": after 120 presented frames press Up, after 240 release it.
void ReadKeyScript(const char* text) {
  while (text && *text && Timer.keyEventCount < MAX_KEY_EVENTS) {
    char* end;
    long frame = strtol(text, &end, 10);
    if (end == text || *end != ':') break;
    text = end + 1;
    bool down = *text == '+';
    if (*text != '+' && *text != '-') break;
    int scancode = (int)strtol(text + 1, &end, 10);
    if (end == text + 1 || scancode <= 0 || scancode >= SDL_NUM_SCANCODES) break;
    Timer.keyEvents[Timer.keyEventCount++] = {frame, scancode, down};
    text = end;
    while (*text == ' ' || *text == ',') text++;
  }
  std::stable_sort(Timer.keyEvents, Timer.keyEvents + Timer.keyEventCount,
                   [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
}

void Configure() {
  if (Timer.configured) return;
  Timer.configured = true;
  Timer.outPath = getenv("KELTO_TIMER_OUT");
  Timer.t0 = ReadEnvNumber("KELTO_TIMER_T0", 0) * 1e-6;
  Timer.warmup = (long)ReadEnvNumber("KELTO_TIMER_WARMUP", 60);
  Timer.frames = (long)ReadEnvNumber("KELTO_TIMER_FRAMES", 600);
  Timer.rate = ReadEnvNumber("KELTO_TIMER_RATE", 0);
  ReadKeyScript(getenv("KELTO_TIMER_KEYS"));
}

void ApplyKeyEvents() {
  while (Timer.nextKeyEvent < Timer.keyEventCount && Timer.keyEvents[Timer.nextKeyEvent].frame <= Timer.presented) {
    const KeyEvent& e = Timer.keyEvents[Timer.nextKeyEvent++];
    Timer.keys[e.scancode] = e.down ? 1 : 0;
  }
}

double Percentile(double* values, long count, double fraction) {
  if (count == 0) return 0;
  long index = (long)(fraction * (double)(count - 1) + 0.5);
  std::nth_element(values, values + index, values + count);
  return values[index];
}

void WriteResults(double cpu, double wall) {
  FILE* out = Timer.outPath ? fopen(Timer.outPath, "w") : nullptr;
  if (!out) return;
  double median = Percentile(Timer.lateness, Timer.latenessCount, 0.5);
  double p90 = Percentile(Timer.lateness, Timer.latenessCount, 0.9);
  double worst = Timer.latenessCount ? *std::max_element(Timer.lateness, Timer.lateness + Timer.latenessCount) : 0;
  fprintf(
      out,
      "frames=%ld cpu_s=%.6f wall_s=%.6f first_picture_s=%.6f late_median_us=%.1f late_p90_us=%.1f late_max_us=%.1f\n",
      Timer.frames, cpu, wall, Timer.firstPicture, median * 1e6, p90 * 1e6, worst * 1e6);
  fclose(out);
}

void NoteFrame() {
  Configure();
  Timer.presented++;
  if (Timer.presented == 1) {
    timeval now;
    gettimeofday(&now, nullptr);
    Timer.firstPicture = (double)now.tv_sec + (double)now.tv_usec * 1e-6 - Timer.t0;
  }
  ApplyKeyEvents();
  if (Timer.done) return;

  // The lateness of this frame's start, inside the measured stretch only.
  Uint64 start = Timer.lastCounter;
  if (Timer.rate > 0 && Timer.presented > Timer.warmup + 1 && Timer.latenessCount < MAX_FRAMES) {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    double period = (double)(Uint64)((double)frequency / Timer.rate) / (double)frequency;
    double late = (double)(start - Timer.previousStart) / (double)frequency - period;
    Timer.lateness[Timer.latenessCount++] = late;
  }
  Timer.previousStart = start;

  if (Timer.presented == Timer.warmup) {
    Timer.cpuStart = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
    Timer.wallStart = ReadClock(CLOCK_MONOTONIC);
  } else if (Timer.presented == Timer.warmup + Timer.frames) {
    double cpu = ReadClock(CLOCK_PROCESS_CPUTIME_ID) - Timer.cpuStart;
    double wall = ReadClock(CLOCK_MONOTONIC) - Timer.wallStart;
    Timer.done = true;
    WriteResults(cpu, wall);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

template <typename F>
F FindNext(const char* name) {
  return (F)dlsym(RTLD_NEXT, name);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static auto swap = FindNext<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
  swap(window);
  NoteFrame();
}

extern "C" Uint64 SDL_GetPerformanceCounter(void) {
  static auto counter = FindNext<Uint64 (*)(void)>("SDL_GetPerformanceCounter");
  Timer.lastCounter = counter();
  return Timer.lastCounter;
}

extern "C" const Uint8* SDL_GetKeyboardState(int* numkeys) {
  static auto state = FindNext<const Uint8* (*)(int*)>("SDL_GetKeyboardState");
  Configure();
  if (Timer.keyEventCount == 0) return state(numkeys);
  if (numkeys) *numkeys = SDL_NUM_SCANCODES;
  ApplyKeyEvents();
  return Timer.keys;
}
