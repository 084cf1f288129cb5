#include "world/Object.h"
#include "world/Player.h"

LevelObject LevelObjects[LEVEL_OBJECT_COUNT];
int32_t TempObjectPos = 868;
float AngleTimer;
int32_t ObjectLoop;

// Placements past the last slot cycle through the top hundred, replacing the oldest.
enum { OBJECT_WRAP_SLOT = 1000 };
// Touch radius 6, compared squared.
static const float OBJECT_TOUCH_SQUARED = 36.0f;
// The spin wraps by 2pi - step, which is the same as stepping and taking away a turn.
static const float ANGLE_STEP = 0.05f;
static const float ANGLE_WRAP = 6.2331853f;

void CreateObject(unsigned char kind, unsigned char subKind, float x, float y, float z) {
  int32_t p = TempObjectPos;
  if (LevelObjects[p].kind != OBJECT_NONE) {
    p += 1;
    if (p > LEVEL_OBJECT_COUNT - 1) p = OBJECT_WRAP_SLOT;
    TempObjectPos = p;
  }
  LevelObject* o = &LevelObjects[p];
  o->kind = kind;
  o->inUse = 1;
  o->subKind = subKind;
  o->x = x;
  o->y = y;
  o->z = z;
  o->timer = 0;
}

static float SquaredDistance(const LevelObject* o, float px, float py, float pz) {
  float dx = o->x - px, dy = o->y - py, dz = o->z - pz;
  return dx * dx + dy * dy + dz * dz;
}

void ProcessObjects() {
  // The player's centre: its feet lifted by the floor probe.
  float px = Player[0].xPos;
  float py = Player[0].yPos - Player[0].floorProbeY;
  float pz = Player[0].zPos;
  for (int i = 0; i < LEVEL_OBJECT_COUNT; ++i) {
    LevelObject* o = &LevelObjects[i];
    if (o->inUse <= 0) continue;
    switch (o->kind) {
      case OBJECT_SPARKLE:
        if (o->timer + 1 > 15) {
          o->timer = 0;
          o->kind = OBJECT_NONE;
        } else {
          o->timer += 1;
        }
        break;
      case OBJECT_SPRING:
        if (SquaredDistance(o, px, py, pz) < OBJECT_TOUCH_SQUARED) {
          Player[PNumber].yVelocity = 4.0f;
          Player[PNumber].inAir = 1;
        }
        break;
      case OBJECT_RING:
        if (SquaredDistance(o, px, py, pz) < OBJECT_TOUCH_SQUARED) o->kind = OBJECT_SPARKLE;
        break;
      default:
        break;
    }
  }
  ObjectLoop = LEVEL_OBJECT_COUNT;
  if (AngleTimer > ANGLE_WRAP)
    AngleTimer -= ANGLE_WRAP;
  else
    AngleTimer += ANGLE_STEP;
}

bool SparkleRotation(int32_t timer, float* rotX) {
  // The last phase is a half turn plus 1.57, not three quarters of a turn.
  static const float PHASE_TURN[4] = {0.0f, 1.57f, 3.1415927f, 4.7115927f};
  int32_t phase = timer / 4;
  if (phase < 0 || phase > 3) return false;
  *rotX = PHASE_TURN[phase];
  return true;
}
