// The main game's frame: on the first call of a run it lays the level out;
// after that each call reads the keys, handles the pause, steps the world
// (unless paused or flying in debug mode), draws and presents. Nothing here
// is reset by a return to the title screen: a new game continues the last.
#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

int32_t MainGameMode = 0;
uint8_t PauseV = 0;
uint8_t Minutes = 0, Seconds = 0, SmallSeconds = 0, TimeCount = 0;

// The start layout: a row of rings, a raised column of rings and a spring.
struct StartObject {
  int slot;
  uint8_t kind;
  float x, y, z;
};
static const StartObject kStartObjects[] = {
    {0, OBJECT_RING, -10, 5, -20},  {1, OBJECT_RING, -18, 5, -20},  {2, OBJECT_RING, -26, 5, -20},
    {3, OBJECT_RING, -34, 5, -20},  {4, OBJECT_RING, -42, 5, -20},  {5, OBJECT_RING, -50, 5, -20},
    {10, OBJECT_RING, -50, 12, 20}, {11, OBJECT_RING, -50, 12, 28}, {12, OBJECT_RING, -50, 12, 36},
    {13, OBJECT_RING, -50, 12, 44}, {14, OBJECT_SPRING, -80, 1.5f, 50},
};

static void SetUpMainGame() {
  MainGameMode = 2;
  CameraPosition.y = 10;
  CameraPosition.z = -32;
  for (const StartObject& s : kStartObjects) {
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
  if (MainGameMode == 0) {
    SetUpMainGame();
    return false;
  }
  if (MainGameMode != 2) return false;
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

void ProcessMainGame() {
  if (StepMainGame()) {
    DrawMainGameGfx();
    FlipScreen();
  } else if (MainGameMode == 10 || MainGameMode == 11) {
    FlipScreen();
  }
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
