// The main game's frame: on the first call of a run it lays the level out;
// after that each call reads the keys, handles the pause, steps the world
// (unless paused or flying in debug mode), draws and presents. Nothing here
// is reset by a return to the title screen: a new game continues the last.
#include "config/Userdata.h"
#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "frontend/Hud.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"
#include "world/Zone.h"

int32_t MainGameMode = MAIN_GAME_SET_UP;
uint8_t PauseV = 0;
uint8_t Minutes = 0, Seconds = 0, SmallSeconds = 0, TimeCount = 0;

// The start layout: a row of rings, a raised column of rings and a spring.
struct StartObject {
  int slot;
  uint8_t kind;
  float x, y, z;
};
static const StartObject START_OBJECTS[] = {
    {0, OBJECT_RING, -10, 5, -20},  {1, OBJECT_RING, -18, 5, -20},      {2, OBJECT_RING, -26, 5, -20},
    {3, OBJECT_RING, -34, 5, -20},  {4, OBJECT_RING, -42, 5, -20},      {5, OBJECT_RING, -50, 5, -20},
    {10, OBJECT_RING, -50, 12, 20}, {11, OBJECT_RING, -50, 12, 28},     {12, OBJECT_RING, -50, 12, 36},
    {13, OBJECT_RING, -50, 12, 44}, {14, OBJECT_SPRING, -80, 1.5f, 50},
};

static void SetUpMainGame() {
  MainGameMode = MAIN_GAME_RUNNING;
  // An act with a layout file is laid out from it; one without starts as
  // the game always has (CurrentLayout is then the same built-in layout).
  if (LoadLevelLayout(&CurrentLayout, LoadedZoneFolder, LoadedZoneAct)) {
    LayOutLevel(&CurrentLayout);
    ObjectLoop = 15;
    return;
  }
  CameraPosition.y = 10;
  CameraPosition.z = -32;
  for (const StartObject& s : START_OBJECTS) {
    LevelObject* o = &LevelObjects[s.slot];
    o->kind = s.kind;
    o->x = s.x;
    o->y = s.y;
    o->z = s.z;
    o->inUse = 1;
  }
  ObjectLoop = 15;
}

bool StepMainGame() {
  if (MainGameMode == MAIN_GAME_SET_UP) {
    SetUpMainGame();
    return false;
  }
  if (MainGameMode != MAIN_GAME_RUNNING) return false;
  CountLogicStep();
  ProcessPlayerInput();
  PauseCheck();
  // A paused frame is drawn (the tilt blend goes on) but nothing advances.
  if (PauseV != 0) return true;
  if (Debug != 0) {
    ProcessDebugMode();
  } else {
    ProcessPlayerMovement();
    ProcessObjects();
    ProcessTime();
    ObjectLoop = 2000;
    ProcessPlayerAnimation();
  }
  PNumber = 0;
  return true;
}

static void DrawAndPresentMainGame() {
  DrawMainGameGfx();
  if (Settings.hud) DrawHud();
  FlipScreen();
}

void (*DrawMainGameFrame)() = DrawAndPresentMainGame;

void ProcessMainGame() {
  if (StepMainGame()) {
    DrawMainGameFrame();
  } else if (MainGameMode == MAIN_GAME_PRESENT_ONLY || MainGameMode == MAIN_GAME_PRESENT_ONLY_TOO) {
    FlipScreen();
  }
}

int CatchUpMainGame(uint64_t deadline, uint64_t current) {
  // Only a running game catches up; the set-up call is a frame of its own.
  if (MainGameMode != MAIN_GAME_RUNNING) return 0;
  int missed = CountMissedFrames(current, deadline, FrameTicks);
  if (missed == 0) return 0;
  int steps = missed < MAIN_GAME_CATCH_UP_LIMIT ? missed : MAIN_GAME_CATCH_UP_LIMIT;
  for (int i = 0; i < steps; i++) StepMainGame();
  // The part of a period this frame came late is kept, so frames drawn every
  // 2.4 periods make up 2.4 steps each on the average; beyond the limit the
  // rest is let go, and the next deadline counts from this frame as ever.
  if (missed <= MAIN_GAME_CATCH_UP_LIMIT) FrameNextTicks = deadline + (uint64_t)(missed + 1) * (uint64_t)FrameTicks;
  return steps;
}

void PauseCheck() {
  // The press edge, not the held state: a press lasting several frames
  // must toggle once, not once per frame.
  if (PausePressed != 1) return;
  if (PauseV == 0)
    PauseV = 1;
  else if (PauseV == 1)
    PauseV = 0;
}

void ProcessTime() {
  TimeCount++;
  if (TimeCount == 6) {
    TimeCount = 0;
    SmallSeconds += 10;
  }
  if (SmallSeconds == 100) {
    Seconds++;
    if (Seconds == 60) {
      Minutes++;
      Seconds = 0;
    }
    SmallSeconds = 0;
  }
}
