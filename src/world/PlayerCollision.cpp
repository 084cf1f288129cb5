// Keeping the player out of the level: step 6 of the physics step (the
// move) checked against the level's faces, and the landing check for a
// floor that the last step passed.
//
// The physics step reaches the level only through the floor test, and
// wherever that keeps the player on the surface its frames stand exactly as
// they are. Three things let it carry the player into the level, and each is
// caught only where it happens:
// - On the ground, a step into ground that rises more than the floor probe
//   reaches (a cliff, a wall, a steep rise) loses the floor on the next
//   frame and drops the player through the level. So a step is checked with
//   the probe the next frame will cast before it is taken; when that would
//   miss because the step runs into a face, the player steps onto it if it
//   is a floor, or stops at it and slides along it if it is a wall. A wall
//   at knee height (the probe's lift) stops the step even where the probe
//   would find ground beyond or inside it (a block standing on the ground).
// - In the air, the landing test looks up from the feet, so it misses a
//   floor that a step passes while running uphill, and nothing is tested
//   while rising. So the step's own path is checked: a wall or ceiling stops
//   it (the rest slides along the face), and a floor met while rising is
//   landed on. A floor met while falling is left to the next frame's landing
//   test, which finds it from below as it always did; only when that test
//   misses is the last step's path searched for the floor it passed.
// - The grid ends at its edges and nothing beyond them can be stood on, so
//   the edges stop the player as walls do.
// Faces up to 60 degrees steep count as floors, steeper ones as walls, and a
// face facing down as steeply is a ceiling. Which side of a face is outside
// comes from its winding, so a one-sided floor is passed from below.
#include <cmath>

#include "assets/Reader.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

static const float FLOOR_UPNESS = 0.5f;  // the least normal y of a floor
static const float WALL_SKIN = 1.0f;     // how far from a wall's face the feet stop
static const float BALL_TOP = 7.6f;      // the rolling ball's top above the feet: what meets a ceiling
enum { SLIDE_PASSES = 4 };               // faces one step can slide along (a corner is two)

// Where the last move started and ended, for the landing check; a player
// moved since by anything else (debug flying, a reset) has no last step.
static float StepFrom[3], StepTo[3];

static void SetPosition(PlayerData* p, const float at[3]) {
  p->xPos = at[0];
  p->yPos = at[1];
  p->zPos = at[2];
}

static float Dot3(const float a[3], const Vector3D& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

// Lands the player at a hit: standing on the face, tilted to it, at rest vertically.
static void LandOn(PlayerData* p, const SegmentHit& hit, float at[3]) {
  for (int i = 0; i < 3; i++) at[i] = hit.point[i];
  p->yVelocity = 0;
  p->inAir = 0;
  p->state = 0;
  SetFloorTilt(hit.triangle);
}

// The rest of a step that met a wall or ceiling at hit: the part up to WALL_SKIN
// before the face is taken (moving *at*), and what remains loses its part into
// the face: across the face's horizontal normal when sliding on the ground
// (the slope-following rise stays), across the face itself in the air.
// False when nothing remains to slide with.
static bool SlideAlong(const SegmentHit& hit, const float lift[3], bool horizontal, float at[3], float rest[3]) {
  Vector3D n = hit.normal;
  if (horizontal) {
    float across = std::sqrt(n.x * n.x + n.z * n.z);
    if (!(across > 1e-3f)) return false;
    n = {n.x / across, 0.0f, n.z / across};
  }
  const Vector3D& face = hit.normal;
  float from[3] = {at[0] + lift[0] - hit.point[0], at[1] + lift[1] - hit.point[1], at[2] + lift[2] - hit.point[2]};
  float closing = -Dot3(rest, face);
  float t = closing > 0 ? (Dot3(from, face) - WALL_SKIN) / closing : 0.0f;
  t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
  for (int i = 0; i < 3; i++) {
    at[i] += t * rest[i];
    rest[i] *= 1.0f - t;
  }
  float into = Dot3(rest, n);
  rest[0] -= into * n.x;
  rest[1] -= into * n.y;
  rest[2] -= into * n.z;
  return rest[0] != 0 || rest[1] != 0 || rest[2] != 0;
}

// Keeps a point within the grid's edges (WALL_SKIN inside them).
static void KeepInsideGrid(float at[3]) {
  float x0 = LevelModel.originX + WALL_SKIN, x1 = LevelModel.originX + 50.0f * LevelModel.columns - WALL_SKIN;
  float z0 = LevelModel.originZ + WALL_SKIN, z1 = LevelModel.originZ + 50.0f * LevelModel.rows - WALL_SKIN;
  if (!(x0 < x1) || !(z0 < z1)) return;
  if (at[0] < x0) at[0] = x0;
  if (at[0] > x1) at[0] = x1;
  if (at[2] < z0) at[2] = z0;
  if (at[2] > z1) at[2] = z1;
}

static bool IsInsideGrid(const float at[3]) {
  float kept[3] = {at[0], at[1], at[2]};
  KeepInsideGrid(kept);
  return kept[0] == at[0] && kept[2] == at[2];
}

// A step from inside the grid to beyond its edge (a player already outside,
// put there by debug flying, falls as ever).
static bool LeavesGrid(const float from[3], const float to[3]) { return IsInsideGrid(from) && !IsInsideGrid(to); }

// The first face a step of `rest` from `at` (lifted by lift) enters. The
// search reaches WALL_SKIN further, so that the step stops short of a wall,
// but beyond the step itself only a wall counts.
static bool FindStepEntry(const float at[3], const float rest[3], const float lift[3], SegmentHit* hit) {
  float length = std::sqrt(rest[0] * rest[0] + rest[1] * rest[1] + rest[2] * rest[2]);
  if (!(length > 0.0f)) return false;
  float reach = 1.0f + WALL_SKIN / length;
  const float from[3] = {at[0] + lift[0], at[1] + lift[1], at[2] + lift[2]};
  const float to[3] = {from[0] + reach * rest[0], from[1] + reach * rest[1], from[2] + reach * rest[2]};
  if (!FindSegmentEntry(from, to, hit)) return false;
  hit->t *= reach;  // measured in steps of rest
  if (hit->t > 1.0f && std::fabs(hit->normal.y) >= FLOOR_UPNESS) {
    // A floor or ceiling just beyond the step: look again within the step alone.
    const float end[3] = {from[0] + rest[0], from[1] + rest[1], from[2] + rest[2]};
    return FindSegmentEntry(from, end, hit);
  }
  return true;
}

// Step 6 on the ground: the move the physics asked for, unless the next
// frame's probe would lose the floor because the move runs into a face, or
// it runs into a wall. On the frame of a landing the move is the flight's,
// not along the face landed on (which may be a wall the landing test hit
// from the side), so a wall met by the feet counts too.
static void MoveOnGround(PlayerData* p, bool landed) {
  float at[3] = {p->xPos, p->yPos, p->zPos};
  float target[3] = {p->xPos + p->xVelocity, p->yPos + p->yVelocity, p->zPos + p->zVelocity};
  // The probe of the next frame's ground step, cast from the lifted feet.
  float probe[3] = {0, -3.5f, 0};
  HandlePlayerRotation(&probe[0], &probe[1], &probe[2]);
  float lift[3] = {-0.75f * probe[0], -0.75f * probe[1], -0.75f * probe[2]};
  bool keeps = FindFloorHit(target[0] - 0.75f * probe[0], target[1] - 0.75f * probe[1], target[2] - 0.75f * probe[2],
                            probe[0], probe[1], probe[2]);
  // A wall at knee height (the probe's lift) stops the step even where the
  // probe would find ground beyond or inside it (a block standing on the ground).
  float rest[3] = {p->xVelocity, p->yVelocity, p->zVelocity};
  SegmentHit wall;
  bool kneeWall = FindStepEntry(at, rest, lift, &wall) && wall.normal.y < FLOOR_UPNESS;
  const float noLift[3] = {0, 0, 0};
  bool feetWall = landed && FindStepEntry(at, rest, noLift, &wall) && wall.normal.y < FLOOR_UPNESS;
  if (keeps && !kneeWall && !feetWall && !LeavesGrid(at, target)) {
    SetPosition(p, target);
    return;
  }
  for (int pass = 0; pass < SLIDE_PASSES; pass++) {
    float end[3] = {at[0] + rest[0], at[1] + rest[1], at[2] + rest[2]};
    SegmentHit feet, knee;
    bool feetHit = FindSegmentEntry(at, end, &feet);
    bool kneeHit = FindStepEntry(at, rest, lift, &knee);
    if (feetHit && (!kneeHit || feet.t <= knee.t) && feet.normal.y >= FLOOR_UPNESS) {
      // A floor the probe cannot reach from here (the foot of a steep slope,
      // the ground at a wall's foot): the feet step onto it.
      for (int i = 0; i < 3; i++) at[i] = feet.point[i];
      SetFloorTilt(feet.triangle);
      break;
    }
    if (!feetHit && !kneeHit) {
      if (pass == 0 && !LeavesGrid(at, end)) {
        // Nothing in the way: the ground ends or drops away, and the step is taken as it is.
        SetPosition(p, target);
        return;
      }
      for (int i = 0; i < 3; i++) at[i] = end[i];
      break;
    }
    bool byFeet = feetHit && (!kneeHit || feet.t <= knee.t);
    if (!SlideAlong(byFeet ? feet : knee, byFeet ? noLift : lift, true, at, rest)) break;
  }
  const float start[3] = {p->xPos, p->yPos, p->zPos};
  if (IsInsideGrid(start)) KeepInsideGrid(at);
  p->xVelocity = at[0] - p->xPos;
  p->yVelocity = at[1] - p->yPos;
  p->zVelocity = at[2] - p->zPos;
  SetPosition(p, at);
}

// Does a step that enters a floor at hit end just behind it, meeting no other
// face (not passing on through a thin box and out of its underside)? Then
// the next frame's landing test finds that floor from below.
static bool EndsJustBehind(const float at[3], const float rest[3], const SegmentHit& hit) {
  float length = std::sqrt(rest[0] * rest[0] + rest[1] * rest[1] + rest[2] * rest[2]);
  float t = hit.t + 0.01f / length;
  if (!(t < 1.0f)) return true;
  const float from[3] = {at[0] + t * rest[0], at[1] + t * rest[1], at[2] + t * rest[2]};
  const float end[3] = {at[0] + rest[0], at[1] + rest[1], at[2] + rest[2]};
  SegmentHit beyond;
  return !FindSegmentHit(from, end, &beyond);
}

// Step 6 in the air: the move along its path, stopped and turned by walls
// and ceilings, ending on a floor met while rising. A floor met while
// falling is passed to the next frame's landing test.
static void MoveThroughAir(PlayerData* p) {
  float at[3] = {p->xPos, p->yPos, p->zPos};
  float rest[3] = {p->xVelocity, p->yVelocity, p->zVelocity};
  for (int pass = 0; pass < SLIDE_PASSES; pass++) {
    float end[3] = {at[0] + rest[0], at[1] + rest[1], at[2] + rest[2]};
    SegmentHit hit, head;
    const float noLift[3] = {0, 0, 0};
    const float headLift[3] = {0, BALL_TOP, 0};
    bool enters = FindStepEntry(at, rest, noLift, &hit);
    // Rising, the ball's top meets a ceiling before the feet do.
    bool bumps = rest[1] > 0 && FindStepEntry(at, rest, headLift, &head) && head.normal.y <= -FLOOR_UPNESS &&
                 (!enters || head.t < hit.t);
    if (bumps) {
      p->yVelocity = 0;
      if (!SlideAlong(head, headLift, false, at, rest)) break;
      continue;
    }
    if (!enters || (hit.normal.y >= FLOOR_UPNESS && rest[1] < 0 && EndsJustBehind(at, rest, hit))) {
      if (pass == 0 && !LeavesGrid(at, end)) {
        // Nothing in the way (or a floor the landing test will find): the step as it is.
        p->xPos += p->xVelocity;
        p->yPos += p->yVelocity;
        p->zPos += p->zVelocity;
        return;
      }
      for (int i = 0; i < 3; i++) at[i] = end[i];
      break;
    }
    if (hit.normal.y >= FLOOR_UPNESS) {
      // Rising into a floor (jumping up a steep slope), or falling through a
      // floor too thin for the landing test to find from below: land on it.
      LandOn(p, hit, at);
      break;
    }
    if (hit.normal.y <= -FLOOR_UPNESS && p->yVelocity > 0) p->yVelocity = 0;  // a ceiling ends the rise
    if (!SlideAlong(hit, noLift, false, at, rest)) break;
  }
  const float start[3] = {p->xPos, p->yPos, p->zPos};
  if (IsInsideGrid(start)) KeepInsideGrid(at);
  p->xVelocity = at[0] - p->xPos;
  p->zVelocity = at[2] - p->zPos;
  SetPosition(p, at);
}

bool CatchPassedFloor() {
  PlayerData* p = &Player[PNumber];
  float at[3] = {p->xPos, p->yPos, p->zPos};
  if (at[0] != StepTo[0] || at[1] != StepTo[1] || at[2] != StepTo[2]) return false;
  SegmentHit hit;
  if (!FindSegmentEntry(StepFrom, at, &hit)) return false;
  LandOn(p, hit, at);
  SetPosition(p, at);
  return true;
}

void MovePlayer(bool landed) {
  PlayerData* p = &Player[PNumber];
  StepFrom[0] = p->xPos, StepFrom[1] = p->yPos, StepFrom[2] = p->zPos;
  if (p->inAir == 1)
    MoveThroughAir(p);
  else
    MoveOnGround(p, landed);
  StepTo[0] = p->xPos, StepTo[1] = p->yPos, StepTo[2] = p->zPos;
}
