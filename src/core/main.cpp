// The program: start-up, the paced main loop and shut-down.
#include <SDL2/SDL.h>

#include <cstdio>

#include "assets/TexturePrefetch.h"
#include "config/Userdata.h"
#include "core/CommandLine.h"
#include "core/KeltoEngine.h"
#include "core/Pacing.h"
#include "frontend/TitleScreen.h"
#include "mods/ModAPI.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"

int main(int argc, char** argv) {
  CommandLine options;
  int status = ParseCommandLine(argc, argv, &options);
  if (status >= 0) return status;
  // Nothing is written until the data and the display are known to be there.
  // The data is looked for first, while the error box can still be shown
  // safely (SDL's box forks, which is best done before SDL starts threads).
  if (!EnterRunFolder(options)) return 1;

  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS) < 0) {
    char message[64];
    snprintf(message, sizeof(message), "Failed to initialize SDL: %s", SDL_GetError());
    ShowErrorBox("SDL Initialization Error", message);
    return 1;
  }

  if (!CheckDisplay()) {
    SDL_Quit();
    return 1;
  }
  InitUserdata();
  if (!EnterDataFolder(options)) {
    SDL_Quit();
    return 1;
  }
  InitMods();
  WindowMode = Settings.fullScreen ? 0 : 1;
  // The command line's choice holds for this run only: settings.ini keeps the user's.
  if (options.windowMode >= 0) WindowMode = (uint8_t)options.windowMode;

  // The start's pictures are decoded on another core while this one makes
  // the window and the GL context; the loads below take them from there.
  StartTexturePrefetch(START_PICTURES, START_PICTURE_COUNT);

  // A failed start skips the loop but still writes the settings back; the
  // error box has already said what failed.
  if (!CreateEngineWindow()) {
    QuitMessage = 1;
    GameRunning = false;
  }

  // Every texture needs the GL context, and without a window no frame runs,
  // so the asset sets load only after a good start.
  if (GameRunning) {
    LoadObjectAssets();
    LoadLevelAssets();
    LoadFontAssets();
  }
  EndTexturePrefetch();

  if (Settings.skipStartMenu) GameMode = GAME_MODE_MAIN;

  Frequency = SDL_GetPerformanceFrequency();
  FrameTicks = CalculateFrameTicks(Frequency, Settings.refreshRate);
  FrameNextTicks = SDL_GetPerformanceCounter();

  // Each frame starts within one pass of its deadline. The test comes after
  // the frame, so a frame due in the pass that ends the game still runs.
  while (GameRunning) {
    ProcessEvents();
    // Within the last few microseconds the pass waits on the counter alone,
    // so the frame starts as the deadline passes rather than a pass later.
    FrameCurrentTicks = SpinToDeadline(SDL_GetPerformanceCounter(), FrameNextTicks, Frequency);
    uint64_t deadline = FrameNextTicks;  // a late main-game frame catches up from it
    if (CheckFrameDue(FrameCurrentTicks, &FrameNextTicks, FrameTicks)) {
      // Any mode but these two runs nothing. A mode set during a frame
      // counts from the next.
      if (GameMode == GAME_MODE_TITLE) {
        ProcessTitleScreen();
      } else if (GameMode == GAME_MODE_MAIN) {
        CatchUpMainGame(deadline, FrameCurrentTicks);
        ProcessMainGame();
      }
    }
    // Sleeps until about a millisecond before the next deadline; the passes
    // in that last millisecond spin as before.
    SleepBeforeFrame(SDL_GetPerformanceCounter(), FrameNextTicks, Frequency);
  }

  ReleaseInputDevice();
  ReleaseGraphicsAPI();
  WriteSettings();
  SaveMods();
  return QuitMessage;
}
