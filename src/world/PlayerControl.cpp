// The player's control: the keys become a heading and a jump, one physics
// step per frame moves the player over the level (following it through the
// floor test; PlayerCollision.cpp keeps the move out of it), and the chase
// camera trails the player within a band of 32 to 60 units. Headings from
// the keys count 256 steps to a turn, relative to the camera; everything
// advances by a fixed step per frame.
#include <cmath>

#include "platform/Input.h"
#include "platform/Math.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"
#include "world/Zone.h"

int32_t Debug = 0;
int32_t DebugEn = 1;
int32_t PausePressed = 0;

static const float HALF_PI = 1.5707964f;
static const float PI = 3.1415927f;
static const float ANGLE_TO_RADIANS = 0.024543693f;  // 2 pi / 256

// ---- Tuning: what each number does in play ----
// Speeds are world units per frame, accelerations units per frame squared,
// headings 1/256 turns. The launch speed, gravity and probes that other
// units share are in Player.h.

// Headings the direction keys ask for, relative to the camera (up is 0, or
// HEADING_TURN when the player already faces past HEADING_DOWN).
enum { HEADING_LEFT = 64, HEADING_DOWN = 128, HEADING_RIGHT = 192, HEADING_TURN = 256 };
// Each by state: [PLAYER_ON_GROUND], [PLAYER_IN_AIR].
static const int32_t TURN_STEP[2] = {8, 6};            // heading turned per frame towards the keys' heading
static const float TURN_FRICTION[2] = {0.01f, 0.02f};  // speed lost on each frame that turns
static const float TOP_SPEED = 2.4f;                   // speed stops gaining at the first value not below this
static const float ACCELERATION = 0.012f;              // speed gained per frame while a direction key is held
static const float DECELERATION = 0.012f;              // speed lost per frame with no direction key
static const float CREEP_SPEED = 0.05f;                // a backward speed smaller than this stops at once
static const float JUMP_SPEED = 2.0f;                  // vertical speed at take-off
static const float STAND_SPEED = 0.01f;                // below this the player stands rather than runs
static const float ANIMATION_PER_SPEED = 0.4f;         // run and roll playback per unit of speed
static const float ROLL_BASE_SPEED = 1.0f;             // the roll plays as if this much faster
static const float RUN_PLAYBACK_PER_SPEED = 51.2f;     // the run's stored playback speed per unit (0.4 x 128)
static const float DEBUG_CLIMB = 1.0f;                 // debug flight: the player's climb per frame (Z and up)
static const float DEBUG_CAMERA_CLIMB = 1.2f;          // debug flight: the camera's climb, faster than the player's
static const float DEBUG_SPRING_HEIGHT = 1.8f;         // debug mode: Ctrl puts a spring this far above the feet
static const float DEBUG_RING_HEIGHT = 4.0f;           // debug mode: X puts a ring this far above the feet
static const float CAMERA_ORBIT_STEP = 0.02f;          // camera's turn about the player per frame of Z or X
static const float CAMERA_NEAR = 32.0f;                // the camera is pushed out to this distance
static const float CAMERA_FAR = 60.0f;                 // and pulled in to this one
static const float CAMERA_HEIGHT = 15.0f;              // the camera's height above the feet at rest
static const float CAMERA_SINK = 0.25f;                // its drop per frame in the air and unit of vertical speed
enum { CAMERA_AIR_FRAMES = 30 };                       // frames in the air after which it sinks no further
static const float CAMERA_PITCH_STEP = 0.1f;  // how fast its measure of the vertical speed follows the player's

// ---- Reading the keys ----

// Step 1: no request yet this frame, and the held state of every button.
static void ClearPlayerRequests(PlayerData* p) {
  p->moving = 0;
  p->jumpPressed = 0;
  p->targetAngle = 0;
  PausePressed = 0;
  CheckInput(&MGameInput);
}

// The heading the held direction keys ask for: the average of their
// headings, after the current angle is shifted so the turn goes the short way.
static void ReadHeading(PlayerData* p, const InputData* in) {
  if (in->left && p->angle > HEADING_RIGHT) p->angle -= HEADING_TURN;
  if (in->right && p->angle < HEADING_LEFT) p->angle += HEADING_TURN;
  int32_t sum = 0, held = 0;
  if (in->left) {
    sum += HEADING_LEFT;
    held++;
  }
  if (in->right) {
    sum += HEADING_RIGHT;
    held++;
  }
  if (in->down) {
    sum += HEADING_DOWN;
    held++;
  }
  if (in->up) {
    sum += p->angle > HEADING_DOWN ? HEADING_TURN : 0;
    held++;
  }
  if (held > 0) {
    p->targetAngle = sum / held;
    p->moving = 1;
  }
}

// Step 2 in play: a heading request, and a jump on the frame Ctrl goes down.
static void ReadPlayKeys(PlayerData* p, InputData* in) {
  ReadHeading(p, in);
  CheckKeyPress(in, BUTTON_ENTER, BUTTON_CAMERA_LEFT);
  if (in->leftCtrl) p->jumpPressed = 1;
}

// Debug mode's flight: player and camera move together across the view
// (and along it, or up and down while Z is held).
static void FlyPlayer(PlayerData* p, const InputData* in) {
  float r = CameraRotateY;
  float stepX = 0, stepZ = 0;
  if (in->left) {
    stepX -= (float)Cos(r);
    stepZ -= (float)Sin(r);
  }
  if (in->right) {
    stepX += (float)Cos(r);
    stepZ += (float)Sin(r);
  }
  if (in->keyZ) {
    if (in->up) {
      p->yPos += DEBUG_CLIMB;
      CameraPosition.y += DEBUG_CAMERA_CLIMB;
    }
    if (in->down) {
      p->yPos -= DEBUG_CLIMB;
      CameraPosition.y -= DEBUG_CAMERA_CLIMB;
    }
  } else {
    float fx = (float)Cos(r - HALF_PI), fz = (float)Sin(r - HALF_PI);
    if (in->up) {
      stepX -= fx;
      stepZ -= fz;
    }
    if (in->down) {
      stepX += fx;
      stepZ += fz;
    }
  }
  p->xPos += stepX;
  p->zPos += stepZ;
  CameraPosition.x += stepX;
  CameraPosition.z += stepZ;
}

// Step 2 in debug mode: flight, then a spring on a Ctrl press and a ring on an X press.
static void ReadDebugKeys(PlayerData* p, InputData* in) {
  FlyPlayer(p, in);
  CheckKeyPress(in, BUTTON_ENTER, INPUT_BUTTON_COUNT);
  if (in->leftCtrl) {
    CreateObject(OBJECT_SPRING, 0, p->xPos, p->yPos + DEBUG_SPRING_HEIGHT, p->zPos);
    p->jumpPressed = 1;
  }
  if (in->keyX) CreateObject(OBJECT_RING, 0, p->xPos, p->yPos + DEBUG_RING_HEIGHT, p->zPos);
}

// A Shift press toggles debug mode where it is allowed; leaving it settles the player.
static void ToggleDebugMode(const InputData* in) {
  if (!in->leftShift || DebugEn != 1) return;
  Debug = Debug ? 0 : 1;
  if (Debug == 0) SettlePlayerAfterFlying();
}

void ProcessPlayerInput() {
  PlayerData* p = &Player[PNumber];
  ClearPlayerRequests(p);
  if (Debug == 0)
    ReadPlayKeys(p, &MGameInput);
  else
    ReadDebugKeys(p, &MGameInput);
  PausePressed = MGameInput.enter;
  ToggleDebugMode(&MGameInput);
  // The rest of the frame (camera keys, pause) reads held states.
  CheckInput(&MGameInput);
}

// ---- The physics step ----

// A request for an animation: a new one restarts the blend, and leaving the
// roll switches at once (SetPlayerAnimation keeps these rules).
static void RequestAnimation(uint8_t animation, float value) { SetPlayerAnimation(animation, value); }

// Turns the angle one step towards the target, stopping on it; true when it turned.
static bool TurnTowardsTarget(PlayerData* p, int s) {
  if (p->angle < p->targetAngle) {
    p->angle += TURN_STEP[s];
    if (p->angle > p->targetAngle) p->angle = p->targetAngle;
    return true;
  }
  if (p->angle > p->targetAngle) {
    p->angle -= TURN_STEP[s];
    if (p->angle < p->targetAngle) p->angle = p->targetAngle;
    return true;
  }
  return false;
}

// Step 1: speed and heading. A held key turns and accelerates (turning costs
// speed); no key slows the player to a stop.
static void StepSpeedAndHeading(PlayerData* p) {
  int s = p->state ? PLAYER_IN_AIR : PLAYER_ON_GROUND;
  if (p->moving == 1) {
    bool turned = TurnTowardsTarget(p, s);
    if (turned && p->speed > 0) p->speed -= TURN_FRICTION[s];
    if (p->speed < TOP_SPEED) p->speed += ACCELERATION;
    return;
  }
  if (p->speed > 0) {
    p->speed -= DECELERATION;
    if (p->speed < 0) p->speed = 0;
  }
  if (p->speed > -CREEP_SPEED && p->speed < 0) p->speed = 0;
}

// Step 2 in the air: gravity, with a rise faster than a spring's cut back to
// it (and the tilt cleared), and the roll.
static void StepInAir(PlayerData* p) {
  p->state = PLAYER_IN_AIR;
  if (p->yVelocity > PLAYER_LAUNCH_SPEED + PLAYER_GRAVITY) {
    p->yVelocity = PLAYER_LAUNCH_SPEED;
    PlayerTargetRotationX = 0;
    PlayerTargetRotationZ = 0;
  } else {
    p->yVelocity -= PLAYER_GRAVITY;
  }
  RequestAnimation(ANIMATION_ROLL, (ROLL_BASE_SPEED + p->speed) * ANIMATION_PER_SPEED);
}

// Step 2 on the ground: stand or run, then take off on a jump. True when it jumped.
static bool StepOnGround(PlayerData* p) {
  if (p->speed < STAND_SPEED) {
    RequestAnimation(ANIMATION_STAND, 0);
  } else {
    RequestAnimation(ANIMATION_RUN, p->speed * ANIMATION_PER_SPEED);
    DravoAni.animations[ANIMATION_RUN].speed = (uint8_t)(int32_t)(p->speed * RUN_PLAYBACK_PER_SPEED);
  }
  p->state = PLAYER_ON_GROUND;
  if (p->jumpPressed != 1) return false;
  p->inAir = 1;
  p->yVelocity = JUMP_SPEED;
  p->state = PLAYER_IN_AIR;
  PlayerTargetRotationX = 0;
  PlayerTargetRotationZ = 0;
  return true;
}

// Step 3: this frame's step along the heading, and the air's floor probe.
static void SetStepAlongHeading(PlayerData* p) {
  p->xVelocity = -p->speed * (float)Sin(p->heading);
  p->zVelocity = p->speed * (float)Cos(p->heading);
  p->floorProbeX = 0;
  p->floorProbeY = -PLAYER_AIR_PROBE;
  p->floorProbeZ = 0;
}

// Step 4, in the air: only while falling, the landing test. Its segment
// points up, so a floor the last step went through is found above the feet.
// True when the player landed.
static bool LandIfFalling(PlayerData* p) {
  if (!(p->yVelocity < 0)) return false;
  const float before[3] = {p->xPos, p->yPos, p->zPos};
  if (ObjectFloorCollision(&p->xPos, &p->yPos, &p->zPos, p->xVelocity, -p->yVelocity, p->zVelocity) &&
      !RefuseUndersideLanding(before)) {
    p->yVelocity = 0;
    p->inAir = 0;
    p->state = PLAYER_ON_GROUND;
    return true;
  }
  return CatchPassedFloor();
}

// Moves the player by share x the floor probe (negative: against it).
static void MoveAlongProbe(PlayerData* p, float share) {
  p->xPos += share * p->floorProbeX;
  p->yPos += share * p->floorProbeY;
  p->zPos += share * p->floorProbeZ;
}

// Step 5, on the ground: the step follows the slope, and the tilted probe,
// cast from the lifted feet, keeps the player on the floor or lets it fall.
static void FollowGround(PlayerData* p) {
  p->yVelocity = 0;
  HandlePlayerRotation(&p->xVelocity, &p->yVelocity, &p->zVelocity);
  p->floorProbeX = 0;
  p->floorProbeY = -PLAYER_GROUND_PROBE;
  p->floorProbeZ = 0;
  HandlePlayerRotation(&p->floorProbeX, &p->floorProbeY, &p->floorProbeZ);
  p->xPos -= PLAYER_PROBE_LIFT_SHARE * p->floorProbeX;
  p->yPos -= PLAYER_PROBE_LIFT_SHARE * p->floorProbeY;
  p->zPos -= PLAYER_PROBE_LIFT_SHARE * p->floorProbeZ;
  const float lifted[3] = {p->xPos, p->yPos, p->zPos};
  if (ObjectFloorCollision(&p->xPos, &p->yPos, &p->zPos, p->floorProbeX, p->floorProbeY, p->floorProbeZ) &&
      !RefuseUndersideLanding(lifted)) {
    p->inAir = 0;
    p->state = PLAYER_ON_GROUND;
    return;
  }
  MoveAlongProbe(p, PLAYER_PROBE_LIFT_SHARE);
  p->inAir = 1;
}

// Moves value towards target by at most step, stopping on it.
static void ApproachValue(float* value, float target, float step) {
  if (*value < target) {
    *value += step;
    if (*value > target) *value = target;
  } else if (*value > target) {
    *value -= step;
    if (*value < target) *value = target;
  }
}

// Step 9: the camera's height. It sinks while the player rises and lifts
// while it falls, the more the longer the player is in the air.
static void StepCameraHeight(const PlayerData* p) {
  if (p->inAir == 1) {
    if (CameraAirTimer < CAMERA_AIR_FRAMES) CameraAirTimer++;
    ApproachValue(&CameraRotateX, p->yVelocity, CAMERA_PITCH_STEP);
  } else {
    if (CameraAirTimer > 0) CameraAirTimer--;
    if (std::fabs(CameraRotateX) <= CAMERA_PITCH_STEP)
      CameraRotateX = 0;
    else if (CameraRotateX > 0)
      CameraRotateX -= CAMERA_PITCH_STEP;
    else
      CameraRotateX += CAMERA_PITCH_STEP;
  }
  CameraPosition.y = p->yPos + CAMERA_HEIGHT - (float)CameraAirTimer * CAMERA_SINK * CameraRotateX;
}

void ProcessPlayerMovement() {
  PlayerData* p = &Player[PNumber];
  StepSpeedAndHeading(p);
  // A player in the air whose state is still the ground's left it after the last step.
  const bool thrown = p->inAir == 1 && p->state == PLAYER_ON_GROUND;
  bool tookOff = false;
  if (p->inAir == 1)
    StepInAir(p);
  else
    tookOff = StepOnGround(p);
  SetStepAlongHeading(p);
  bool landed = false;
  if (p->inAir == 1)
    landed = LandIfFalling(p);
  else
    FollowGround(p);
  // Step 6: the move, kept out of the level.
  MovePlayer(landed, tookOff, thrown);
  // Steps 7 and 8: the camera follows; the heading takes the camera's new yaw.
  ProcessPlayerCamera();
  if (p->moving == 1) p->heading = (float)p->angle * ANGLE_TO_RADIANS + CameraRotateY;
  StepCameraHeight(p);
  ResetFallenPlayer();
  UpdateCameraClearance();
}

// The sideways offset over the sine of the yaw measures the distance well
// only while the sine is not small: near yaw 0 and pi the yaw's rounding
// (a float sum near pi/2 or pi) is a large part of it, and the distance
// comes out tens of percent off (on the player's x line it is 0/0). There
// the true distance is taken, which the quotient equals wherever it holds.
static const float BAND_SINE_LIMIT = 0.05f;

float FindCameraDistance(float across, float along, float sinYaw) {
  if (std::fabs(sinYaw) < BAND_SINE_LIMIT) return std::sqrt(across * across + along * along);
  return std::fabs(across / sinYaw);
}

void ProcessPlayerCamera() {
  PlayerData* p = &Player[PNumber];

  // 1. Orbit about the player.
  float orbit[2] = {0, 0};
  int orbits = 0;
  if (MGameInput.keyZ) orbit[orbits++] = CAMERA_ORBIT_STEP;
  if (MGameInput.keyX) orbit[orbits++] = -CAMERA_ORBIT_STEP;
  for (int i = 0; i < orbits; i++) {
    float a = orbit[i];
    float dx = CameraPosition.x - p->xPos, dz = CameraPosition.z - p->zPos;
    float c = (float)Cos(a), s = (float)Sin(a);
    CameraPosition.x = p->xPos + dx * c + dz * s;
    CameraPosition.z = p->zPos - dx * s + dz * c;
  }

  // 2. Yaw towards the player.
  if (CameraPosition.x != p->xPos) {
    float t = (float)ATan((CameraPosition.z - p->zPos) / (CameraPosition.x - p->xPos));
    CameraRotateY = p->xPos < CameraPosition.x ? t + HALF_PI : t - HALF_PI;
  } else {
    CameraRotateY = p->zPos <= CameraPosition.z ? PI : 0.0f;
  }

  // 3. Distance band.
  float sinYaw = (float)Sin(CameraRotateY), cosYaw = (float)Cos(CameraRotateY);
  float d = FindCameraDistance(p->xPos - CameraPosition.x, p->zPos - CameraPosition.z, sinYaw);
  float band = d < CAMERA_NEAR ? CAMERA_NEAR : (d > CAMERA_FAR ? CAMERA_FAR : 0.0f);
  if (band > 0) {
    CameraPosition.x = p->xPos + band * sinYaw;
    CameraPosition.z = p->zPos - band * cosYaw;
  }
}

void HandlePlayerRotation(float* x, float* y, float* z) {
  IdentityMatrix(&MatrixObject);
  MatrixWorldRotateZ(PlayerTargetRotationZ);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldRotateX(PlayerTargetRotationX);
  MultiplyByWorld(&MatrixObject);
  const float(*m)[4] = MatrixObject.m;
  float vx = *x, vy = *y, vz = *z;
  *x = vx * m[0][0] + vy * m[1][0] + vz * m[2][0] + m[3][0];
  *y = vx * m[0][1] + vy * m[1][1] + vz * m[2][1] + m[3][1];
  *z = vx * m[0][2] + vy * m[1][2] + vz * m[2][2] + m[3][2];
}

void ProcessDebugMode() {}

float FindLevelLowestY() {
  // Found by the loader, so it always belongs to the level loaded now.
  return LevelModel.lowestY;
}

bool ResetFallenPlayer() {
  PlayerData* p = &Player[PNumber];
  // A NaN position can never come back on its own either.
  if (p->yPos >= FindLevelLowestY() - PLAYER_FALL_LIMIT) return false;
  *p = PlayerData{};
  p->floorProbeY = -PLAYER_AIR_PROBE;
  PlayerTargetRotationX = PlayerTargetRotationZ = 0;
  CameraRotateY = 0;
  CameraRotateX = 0;
  CameraAirTimer = 0;
  // Back at the act's start, the camera behind it and CAMERA_HEIGHT up.
  PlacePlayerAtStart(p, CAMERA_HEIGHT);
  return true;
}
