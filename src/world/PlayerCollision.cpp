// Keeping the player out of the level: step 6 of the physics step (the
// move) checked against the level's faces, and the landing check for a
// floor that the last step passed.
//
// The physics step reaches the level only through the floor test, and
// wherever that keeps the player on the surface its frames stand exactly as
// they are. These are the ways it carries the player into the level, each
// caught only where it happens:
// - On the ground, a step into ground that rises more than the floor probe
//   reaches (a cliff, a wall, a steep rise) loses the floor on the next
//   frame and drops the player through the level. So a step is checked with
//   the probe the next frame will cast before it is taken; when that would
//   miss because the step runs into a face, the player steps onto it if it
//   is a floor, or stops at it and slides along it if it is a wall. A wall
//   at knee height (the probe's lift) stops the step even where the probe
//   would find ground beyond or inside it (a block standing on the ground).
// - The floor test follows any face it finds, so a player the landing test
//   put on a cliff runs along the cliff. Its feet meet whatever it runs
//   into, and a step that would end inside the rock where two faces meet is
//   not taken.
// - In the air, the landing test looks up from the feet, so it misses a
//   floor that a step passes while running uphill, and nothing is tested
//   while rising. So the step's own path is checked: a wall or ceiling stops
//   it (the rest slides along the face), and a floor met while rising is
//   landed on. A floor met while falling is left to the next frame's landing
//   test, which finds it from below as it always did; only when that test
//   misses is the last step's path searched for the floor it passed. A jump
//   or a spring's throw is checked from the surface the feet were following
//   (a hollow leaves them a little under it), and a rising step that still
//   ends inside the level (across an edge, off a steep face) rises straight
//   up, or stays.
// - Looking up from the feet, the landing test also finds the underside of
//   a block the player falls past, and would stand the player on it upside
//   down (so would the ground probe under a block low over the ground); a
//   landing on a face facing down is refused.
// - The grid ends at its edges and nothing beyond them can be stood on, so
//   the edges stop the player as walls do (where a rim rises to the edge,
//   a step that the edge would stop inside the rim is not taken).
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
// How far above the feet the ground probe starts.
static const float PROBE_LIFT = PLAYER_PROBE_LIFT_SHARE * PLAYER_GROUND_PROBE;
static const float TAKE_OFF_SLACK = 0.05f;  // feet this near under a surface at a take-off count as on it
static const float RUN_DEPTH = 0.5f;        // how deep under a surface a step along a cliff may end
static const float RISE_DEPTH = 0.05f;      // and a rising step
// How far above the feet a face can hide them: above anything a level holds.
static const float SETTLE_REACH = 100000.0f;
enum { SLIDE_PASSES = 4 };  // faces one step can slide along (a corner is two)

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
  p->state = PLAYER_ON_GROUND;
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

// Keeps a point within the grid's edges, WALL_SKIN inside them.
static void ClampToGrid(float at[3]) {
  float x0 = LevelModel.originX + WALL_SKIN, x1 = LevelModel.originX + 50.0f * LevelModel.columns - WALL_SKIN;
  float z0 = LevelModel.originZ + WALL_SKIN, z1 = LevelModel.originZ + 50.0f * LevelModel.rows - WALL_SKIN;
  if (!(x0 < x1) || !(z0 < z1)) return;
  if (at[0] < x0) at[0] = x0;
  if (at[0] > x1) at[0] = x1;
  if (at[2] < z0) at[2] = z0;
  if (at[2] > z1) at[2] = z1;
}

// Is the point over the grid (within its edges less margin)?
static bool IsOverGrid(const float at[3], float margin) {
  return at[0] >= LevelModel.originX + margin && at[0] <= LevelModel.originX + 50.0f * LevelModel.columns - margin &&
         at[2] >= LevelModel.originZ + margin && at[2] <= LevelModel.originZ + 50.0f * LevelModel.rows - margin;
}

// Is a step's start on the grid, to be kept there? Within WALL_SKIN beyond
// the edge counts (the landing test may land on the edge's very line and
// round past it); a player put far beyond it by debug flying falls as ever.
static bool StartsOnGrid(const float from[3]) { return IsOverGrid(from, -WALL_SKIN); }

// A step from the grid to within WALL_SKIN of its edge or beyond.
static bool LeavesGrid(const float from[3], const float to[3]) {
  return StartsOnGrid(from) && !IsOverGrid(to, WALL_SKIN);
}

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

// The surface above a point that lies inside the level by at most reach
// (the first face straight above it, met from behind): true, with the point
// on that surface in *surface.
static bool FindSurfaceAbove(const float at[3], float reach, float surface[3]) {
  const float from[3] = {at[0], at[1] + 0.01f, at[2]};
  const float to[3] = {at[0], at[1] + reach, at[2]};
  SegmentHit hit;
  if (!FindSegmentHit(from, to, &hit) || !(hit.normal.y > 0)) return false;
  for (int i = 0; i < 3; i++) surface[i] = hit.point[i];
  return true;
}

// The normal y of the face the player stands on, from the target tilt the
// floor test took from it (the tilt's angles are the arc sines of the
// normal's z and, negated, x; facing down adds a half turn to the second).
static float FindStandingUpness() {
  float nx = std::sin(PlayerTargetRotationX), nz = std::sin(PlayerTargetRotationZ);
  float upness = std::sqrt(std::fmax(0.0f, 1.0f - nx * nx - nz * nz));
  return std::cos(PlayerTargetRotationX) < 0 ? -upness : upness;
}

// Does a step from `from` to `to` end inside the level (deeper than depth
// under the first face above, which faces up) from a start that was not?
static bool EndsInside(const float from[3], const float to[3], float depth) {
  float surface[3];
  if (!FindSurfaceAbove(to, SETTLE_REACH, surface) || !(surface[1] - to[1] > depth)) return false;
  return !FindSurfaceAbove(from, SETTLE_REACH, surface) || !(surface[1] - from[1] > depth);
}

// A step from start that would end beyond the grid's edge stops at it; where
// the ground rises there (a level's rim) so that the stopped step would end
// inside it, the step is not taken.
static void KeepOnGrid(const float start[3], float at[3]) {
  if (!StartsOnGrid(start) || IsOverGrid(at, WALL_SKIN)) return;
  ClampToGrid(at);
  if (EndsInside(start, at, RISE_DEPTH))
    for (int i = 0; i < 3; i++) at[i] = start[i];
}

// The slide of a ground step that does not keep to the floor: from at, with
// rest of the step left, the feet step onto a floor they meet, and walls met
// by the feet or the knees turn the rest along them. True when nothing was
// in the way and the step went to target as it is; false with the step's
// end in at.
static bool SlideOnGround(PlayerData* p, const float target[3], const float lift[3], float at[3], float rest[3]) {
  const float noLift[3] = {0, 0, 0};
  for (int pass = 0; pass < SLIDE_PASSES; pass++) {
    float end[3] = {at[0] + rest[0], at[1] + rest[1], at[2] + rest[2]};
    SegmentHit feet, knee;
    bool feetHit = FindSegmentEntry(at, end, &feet);
    bool kneeHit = FindStepEntry(at, rest, lift, &knee);
    bool byFeet = feetHit && (!kneeHit || feet.t <= knee.t);
    if (byFeet && feet.normal.y >= FLOOR_UPNESS) {
      // A floor the probe cannot reach from here (the foot of a steep slope,
      // the ground at a wall's foot): the feet step onto it.
      for (int i = 0; i < 3; i++) at[i] = feet.point[i];
      SetFloorTilt(feet.triangle);
      return false;
    }
    if (!feetHit && !kneeHit) {
      if (pass == 0 && !LeavesGrid(at, end)) {
        // Nothing in the way: the ground ends or drops away, and the step is taken as it is.
        SetPosition(p, target);
        return true;
      }
      for (int i = 0; i < 3; i++) at[i] = end[i];
      return false;
    }
    if (!SlideAlong(byFeet ? feet : knee, byFeet ? noLift : lift, true, at, rest)) return false;
  }
  return false;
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
  float probe[3] = {0, -PLAYER_GROUND_PROBE, 0};
  HandlePlayerRotation(&probe[0], &probe[1], &probe[2]);
  const float share = PLAYER_PROBE_LIFT_SHARE;
  float lift[3] = {-share * probe[0], -share * probe[1], -share * probe[2]};
  bool keeps = FindFloorHit(target[0] - share * probe[0], target[1] - share * probe[1], target[2] - share * probe[2],
                            probe[0], probe[1], probe[2]);
  // A wall at knee height (the probe's lift) stops the step even where the
  // probe would find ground beyond or inside it (a block standing on the ground).
  float rest[3] = {p->xVelocity, p->yVelocity, p->zVelocity};
  SegmentHit wall;
  bool kneeWall = FindStepEntry(at, rest, lift, &wall) && wall.normal.y < FLOOR_UPNESS;
  const float noLift[3] = {0, 0, 0};
  // A player standing on a face too steep to be a floor (the landing test
  // put it on a cliff, which it then runs along) meets with its feet
  // whatever it runs into; so does a move on the frame of a landing.
  bool onWall = FindStandingUpness() < FLOOR_UPNESS;
  bool feetMeets =
      (landed || onWall) && FindStepEntry(at, rest, noLift, &wall) && (onWall || wall.normal.y < FLOOR_UPNESS);
  if (keeps && !kneeWall && !feetMeets && !LeavesGrid(at, target)) {
    // Running along a cliff, a step may pass from one face's plane into the
    // rock where two faces meet, and the probe tilted to the face still
    // finds one: such a step is not taken.
    if (onWall && EndsInside(at, target, RUN_DEPTH)) {
      p->xVelocity = p->yVelocity = p->zVelocity = 0;
      return;
    }
    SetPosition(p, target);
    return;
  }
  if (SlideOnGround(p, target, lift, at, rest)) return;
  const float start[3] = {p->xPos, p->yPos, p->zPos};
  KeepOnGrid(start, at);
  if (onWall && EndsInside(start, at, RUN_DEPTH))
    for (int i = 0; i < 3; i++) at[i] = start[i];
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

// A floor entered while falling that the step ends just behind: the next
// frame's landing test finds it from below.
static bool IsFloorPassedFalling(const float at[3], const float rest[3], const SegmentHit& hit) {
  return hit.normal.y >= FLOOR_UPNESS && rest[1] < 0 && EndsJustBehind(at, rest, hit);
}

// The air step's path from at, with rest of the step left: walls and
// ceilings stop it and turn the rest along them (a ceiling ends the rise),
// and a floor met while rising, or one too thin for the landing test, is
// landed on. True when nothing was in the way (raised: the path starts from
// the surface above the feet, so it was) and the step was taken as it is;
// false with the step's end in at.
static bool SlideThroughAir(PlayerData* p, bool raised, float at[3], float rest[3]) {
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
      if (!SlideAlong(head, headLift, false, at, rest)) return false;
      continue;
    }
    if (!enters || IsFloorPassedFalling(at, rest, hit)) {
      if (pass == 0 && !raised && !LeavesGrid(at, end) && !(rest[1] > 0 && EndsInside(at, end, RISE_DEPTH))) {
        // Nothing in the way (or a floor the landing test will find): the step as it is.
        p->xPos += p->xVelocity;
        p->yPos += p->yVelocity;
        p->zPos += p->zVelocity;
        return true;
      }
      for (int i = 0; i < 3; i++) at[i] = end[i];
      return false;
    }
    if (hit.normal.y >= FLOOR_UPNESS) {
      // Rising into a floor (jumping up a steep slope), or falling through a
      // floor too thin for the landing test to find from below: land on it.
      LandOn(p, hit, at);
      return false;
    }
    if (hit.normal.y <= -FLOOR_UPNESS && p->yVelocity > 0) p->yVelocity = 0;  // a ceiling ends the rise
    if (!SlideAlong(hit, noLift, false, at, rest)) return false;
  }
  return false;
}

// Step 6 in the air: the move along its path, stopped and turned by walls
// and ceilings, ending on a floor met while rising. A floor met while
// falling is passed to the next frame's landing test.
static void MoveThroughAir(PlayerData* p, bool tookOff, bool thrown) {
  float at[3] = {p->xPos, p->yPos, p->zPos};
  float rest[3] = {p->xVelocity, p->yVelocity, p->zVelocity};
  // Following the ground through a hollow, or landing on a slope, leaves the
  // feet a little under the slope ahead (as deep as the ground probe reaches
  // along a floor's tilt), and a jump from there, or a spring's throw, starts
  // inside it: its path is checked from the surface above the feet. A step
  // that stays under a floor lands on it; one that runs into a wall starts
  // from the surface, so that the wall stops it.
  float surface[3];
  float slack = tookOff ? TAKE_OFF_SLACK : 0.0f;
  const float below[3] = {at[0], at[1] - slack, at[2]};
  bool raised = false;
  if ((tookOff || thrown) && FindSurfaceAbove(below, PROBE_LIFT / FLOOR_UPNESS + slack, surface)) {
    const float end[3] = {at[0] + rest[0], at[1] + rest[1], at[2] + rest[2]};
    SegmentHit hit;
    if (FindSegmentEntry(surface, end, &hit)) {
      if (hit.normal.y >= FLOOR_UPNESS) {
        LandOn(p, hit, at);
        p->xVelocity = at[0] - p->xPos;
        p->zVelocity = at[2] - p->zPos;
        SetPosition(p, at);
        return;
      }
      at[1] = surface[1];
      raised = true;
    }
  }
  if (SlideThroughAir(p, raised, at, rest)) return;
  const float start[3] = {p->xPos, p->yPos, p->zPos};
  KeepOnGrid(start, at);
  // A rising step never ends inside the level. Where the faces' search let
  // one through (leaving a steep face it ran along, across an edge), it
  // rises straight up instead, or stays.
  if (p->inAir == 1 && p->yVelocity > 0 && EndsInside(start, at, RISE_DEPTH)) {
    const float up[3] = {start[0], at[1], start[2]};
    const float* kept = EndsInside(start, up, RISE_DEPTH) ? start : up;
    for (int i = 0; i < 3; i++) at[i] = kept[i];
  }
  p->xVelocity = at[0] - p->xPos;
  p->zVelocity = at[2] - p->zPos;
  SetPosition(p, at);
}

bool RefuseUndersideLanding(const float before[3]) {
  if (!(FindStandingUpness() < 0)) return false;
  PlayerData* p = &Player[PNumber];
  SetPosition(p, before);
  ResetPlayerRotation();
  return true;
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

void MovePlayer(bool landed, bool tookOff, bool thrown) {
  PlayerData* p = &Player[PNumber];
  StepFrom[0] = p->xPos, StepFrom[1] = p->yPos, StepFrom[2] = p->zPos;
  if (p->inAir == 1)
    MoveThroughAir(p, tookOff, thrown);
  else
    MoveOnGround(p, landed);
  StepTo[0] = p->xPos, StepTo[1] = p->yPos, StepTo[2] = p->zPos;
}

void SettlePlayerAfterFlying() {
  PlayerData* p = &Player[PNumber];
  float at[3] = {p->xPos, p->yPos, p->zPos};
  if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2]) || !LCollision) return;
  ClampToGrid(at);
  // The first face straight above: met from behind (facing up), it is the
  // ground or a block the feet are inside.
  float surface[3];
  if (FindSurfaceAbove(at, SETTLE_REACH, surface)) at[1] = surface[1];
  SetPosition(p, at);
  // Whatever it stood on before the flight is gone: it falls and lands.
  p->inAir = 1;
  p->yVelocity = 0;
}

// ---- The camera kept out of the level ----
//
// The chase camera follows the player with no thought of the level, so it
// swings into cliffs and hills. Its place stays as the physics puts it (the
// heading depends on it); only the eye the frame is drawn from is pulled in
// along the line from the player's head to the camera, to just before the
// first face on that line, at once when a face comes between, and eased
// back out when the line clears. With nothing in the way the eye is the
// camera's place exactly.

static const float CAMERA_FREE = 1e30f;     // the clearance of a camera with nothing in the way
static const float HEAD_HEIGHT = 8.0f;      // where the view line starts, above the feet
static const float EYE_MARGIN = 2.0f;       // how far before a face the eye stops (the near plane is 1 away)
static const float EYE_CLOSEST = 1.0f;      // the eye never comes nearer the head than this
static const float EYE_EASE_STEP = 1.0f;    // the eye eases out by at least this much a frame,
static const float EYE_EASE_SHARE = 0.15f;  // or by this share of the way left

float CameraClearance = CAMERA_FREE;

// The view line: from the head to the camera's place, and its length.
static float FindViewLine(float head[3], float line[3]) {
  const PlayerData* p = &Player[0];
  head[0] = p->xPos, head[1] = p->yPos + HEAD_HEIGHT, head[2] = p->zPos;
  line[0] = CameraPosition.x - head[0], line[1] = CameraPosition.y - head[1], line[2] = CameraPosition.z - head[2];
  return std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
}

void UpdateCameraClearance() {
  float head[3], line[3];
  float length = FindViewLine(head, line);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    CameraClearance = CAMERA_FREE;
    return;
  }
  const float camera[3] = {CameraPosition.x, CameraPosition.y, CameraPosition.z};
  SegmentHit hit;
  if (!FindSegmentHit(head, camera, &hit)) {
    if (CameraClearance < length) {
      CameraClearance += std::fmax(EYE_EASE_STEP, EYE_EASE_SHARE * (length - CameraClearance));
      if (CameraClearance < length) return;
    }
    CameraClearance = CAMERA_FREE;
    return;
  }
  // A face met at a glancing angle lies nearer the line's points before it
  // than their distance along the line: the eye stops further back.
  float facing = std::fabs(Dot3(line, hit.normal)) / length;
  float allowed = std::fmax(EYE_CLOSEST, hit.t * length - EYE_MARGIN / std::fmax(0.25f, facing));
  if (allowed <= CameraClearance) {
    CameraClearance = allowed;
  } else {
    float ease = std::fmax(EYE_EASE_STEP, EYE_EASE_SHARE * (allowed - CameraClearance));
    CameraClearance = std::fmin(allowed, CameraClearance + ease);
  }
}

void FindDrawnEye(Vector3D* eye) {
  float head[3], line[3];
  float length = FindViewLine(head, line);
  if (Debug != 0 || !(CameraClearance < length)) {
    *eye = CameraPosition;
    return;
  }
  float share = CameraClearance / length;
  *eye = {head[0] + share * line[0], head[1] + share * line[1], head[2] + share * line[2]};
}

void ForgetPlayerSteps() {
  // Nothing of the last level's steps and view line may hold in the next.
  StepFrom[0] = StepFrom[1] = StepFrom[2] = NAN;
  StepTo[0] = StepTo[1] = StepTo[2] = NAN;
  CameraClearance = CAMERA_FREE;
}
