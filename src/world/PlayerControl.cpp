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

static const float kHalfPi = 1.5707964f;
static const float kPi = 3.1415927f;
static const float kAngleToRadians = 0.024543693f;  // 2 pi / 256

// Turning and friction differ on the ground (state 0) and in the air (state 1).
static const int32_t kTurnStep[2] = {8, 6};
static const float kTurnFriction[2] = {0.01f, 0.02f};

void ProcessPlayerInput() {
  PlayerData* p = &Player[PNumber];
  p->moving = 0;
  p->jumpPressed = 0;
  p->targetAngle = 0;
  PausePressed = 0;
  CheckInput(&MGameInput);
  InputData* in = &MGameInput;

  if (Debug == 0) {
    // Shift the current angle first so the turn to the new heading goes the short way.
    if (in->left && p->angle > 192) p->angle -= 256;
    if (in->right && p->angle < 64) p->angle += 256;
    int32_t sum = 0, held = 0;
    if (in->left) { sum += 64; held++; }
    if (in->right) { sum += 192; held++; }
    if (in->down) { sum += 128; held++; }
    if (in->up) { sum += p->angle > 128 ? 256 : 0; held++; }
    if (held > 0) {
      p->targetAngle = sum / held;
      p->moving = 1;
    }
    CheckKeyPress(in, 4, 7);
    if (in->leftCtrl) p->jumpPressed = 1;
  } else {
    float r = CameraRotateY;
    float stepX = 0, stepZ = 0;
    if (in->left) { stepX -= (float)Cos(r); stepZ -= (float)Sin(r); }
    if (in->right) { stepX += (float)Cos(r); stepZ += (float)Sin(r); }
    if (in->keyZ) {
      // Z held: up and down fly vertically; the camera climbs faster than the player.
      if (in->up) { p->yPos += 1.0f; CameraPosition.y += 1.2f; }
      if (in->down) { p->yPos -= 1.0f; CameraPosition.y -= 1.2f; }
    } else {
      float fx = (float)Cos(r - kHalfPi), fz = (float)Sin(r - kHalfPi);
      if (in->up) { stepX -= fx; stepZ -= fz; }
      if (in->down) { stepX += fx; stepZ += fz; }
    }
    p->xPos += stepX; p->zPos += stepZ;
    CameraPosition.x += stepX; CameraPosition.z += stepZ;
    CheckKeyPress(in, 4, 9);
    if (in->leftCtrl) {
      CreateObject(OBJECT_SPRING, 0, p->xPos, p->yPos + 1.8f, p->zPos);
      p->jumpPressed = 1;
    }
    if (in->keyX) CreateObject(OBJECT_RING, 0, p->xPos, p->yPos + 4.0f, p->zPos);
  }

  PausePressed = in->enter;
  if (in->leftShift && DebugEn == 1) {
    Debug = Debug ? 0 : 1;
    if (Debug == 0) SettlePlayerAfterFlying();
  }
  // The rest of the frame (camera keys, pause) reads held states.
  CheckInput(&MGameInput);
}

// A request for an animation: a new one restarts the blend, and leaving the
// roll switches at once (SetPlayerAnimation keeps these rules).
static void RequestAnimation(uint8_t animation, float value) { SetPlayerAnimation(animation, value); }

void ProcessPlayerMovement() {
  PlayerData* p = &Player[PNumber];
  int s = p->state ? 1 : 0;

  // 1. Speed and heading.
  if (p->moving == 1) {
    bool turned = false;
    if (p->angle < p->targetAngle) {
      p->angle += kTurnStep[s];
      if (p->angle > p->targetAngle) p->angle = p->targetAngle;
      turned = true;
    } else if (p->angle > p->targetAngle) {
      p->angle -= kTurnStep[s];
      if (p->angle < p->targetAngle) p->angle = p->targetAngle;
      turned = true;
    }
    if (turned && p->speed > 0) p->speed -= kTurnFriction[s];
    if (p->speed < 2.4f) p->speed += 0.012f;
  } else {
    if (p->speed > 0) {
      p->speed -= 0.012f;
      if (p->speed < 0) p->speed = 0;
    }
    if (p->speed > -0.05f && p->speed < 0) p->speed = 0;
  }

  // 2. Air or ground bookkeeping and the animation request. A player in the
  // air whose state is still the ground's left it after the last step.
  bool tookOff = false, thrown = p->inAir == 1 && p->state == 0;
  if (p->inAir == 1) {
    p->state = 1;
    if (p->yVelocity > 4.05f) {
      p->yVelocity = 4.0f;
      PlayerTargetRotationX = 0;
      PlayerTargetRotationZ = 0;
    } else {
      p->yVelocity -= 0.05f;
    }
    RequestAnimation(4, (1.0f + p->speed) * 0.4f);
  } else {
    if (p->speed < 0.01f) {
      RequestAnimation(0, 0);
    } else {
      RequestAnimation(2, p->speed * 0.4f);
      DravoAni.animations[2].speed = (uint8_t)(int32_t)(p->speed * 51.2f);
    }
    p->state = 0;
    if (p->jumpPressed == 1) {
      tookOff = true;
      p->inAir = 1;
      p->yVelocity = 2.0f;
      p->state = 1;
      PlayerTargetRotationX = 0;
      PlayerTargetRotationZ = 0;
    }
  }

  // 3. This frame's step along the heading.
  p->xVelocity = -p->speed * (float)Sin(p->heading);
  p->zVelocity = p->speed * (float)Cos(p->heading);
  p->floorProbeX = 0; p->floorProbeY = -4.0f; p->floorProbeZ = 0;

  bool landed = false;
  if (p->inAir == 1) {
    // 4. Falling: the segment points up, so a floor the last step went
    // through is found above the feet.
    if (p->yVelocity < 0) {
      const float before[3] = {p->xPos, p->yPos, p->zPos};
      if (ObjectFloorCollision(&p->xPos, &p->yPos, &p->zPos, p->xVelocity, -p->yVelocity, p->zVelocity) &&
          !RefuseUndersideLanding(before)) {
        p->yVelocity = 0;
        p->inAir = 0;
        p->state = 0;
        landed = true;
      } else {
        landed = CatchPassedFloor();
      }
    }
  } else {
    // 5. On the ground: follow the slope, probe 3.5 units along the tilted vertical.
    p->yVelocity = 0;
    HandlePlayerRotation(&p->xVelocity, &p->yVelocity, &p->zVelocity);
    p->floorProbeX = 0; p->floorProbeY = -3.5f; p->floorProbeZ = 0;
    HandlePlayerRotation(&p->floorProbeX, &p->floorProbeY, &p->floorProbeZ);
    p->xPos -= 0.75f * p->floorProbeX;
    p->yPos -= 0.75f * p->floorProbeY;
    p->zPos -= 0.75f * p->floorProbeZ;
    const float lifted[3] = {p->xPos, p->yPos, p->zPos};
    if (ObjectFloorCollision(&p->xPos, &p->yPos, &p->zPos, p->floorProbeX, p->floorProbeY, p->floorProbeZ) &&
        !RefuseUndersideLanding(lifted)) {
      p->inAir = 0;
      p->state = 0;
    } else {
      p->xPos += 0.75f * p->floorProbeX;
      p->yPos += 0.75f * p->floorProbeY;
      p->zPos += 0.75f * p->floorProbeZ;
      p->inAir = 1;
    }
  }

  // 6. Move, kept out of the level.
  MovePlayer(landed, tookOff, thrown);

  // 7, 8. The camera follows; the heading takes the camera's new yaw.
  ProcessPlayerCamera();
  if (p->moving == 1) p->heading = (float)p->angle * kAngleToRadians + CameraRotateY;

  // 9. Camera height: it sinks while the player rises and lifts while it falls.
  if (p->inAir == 1) {
    if (CameraAirTimer < 30) CameraAirTimer++;
    if (CameraRotateX < p->yVelocity) {
      CameraRotateX += 0.1f;
      if (CameraRotateX > p->yVelocity) CameraRotateX = p->yVelocity;
    } else if (CameraRotateX > p->yVelocity) {
      CameraRotateX -= 0.1f;
      if (CameraRotateX < p->yVelocity) CameraRotateX = p->yVelocity;
    }
  } else {
    if (CameraAirTimer > 0) CameraAirTimer--;
    if (std::fabs(CameraRotateX) <= 0.1f)
      CameraRotateX = 0;
    else if (CameraRotateX > 0)
      CameraRotateX -= 0.1f;
    else
      CameraRotateX += 0.1f;
  }
  CameraPosition.y = p->yPos + 15.0f - (float)CameraAirTimer * 0.25f * CameraRotateX;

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
  if (MGameInput.keyZ) orbit[orbits++] = 0.02f;
  if (MGameInput.keyX) orbit[orbits++] = -0.02f;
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
    CameraRotateY = p->xPos < CameraPosition.x ? t + kHalfPi : t - kHalfPi;
  } else {
    CameraRotateY = p->zPos <= CameraPosition.z ? kPi : 0.0f;
  }

  // 3. Distance band.
  float sinYaw = (float)Sin(CameraRotateY), cosYaw = (float)Cos(CameraRotateY);
  float d = FindCameraDistance(p->xPos - CameraPosition.x, p->zPos - CameraPosition.z, sinYaw);
  float band = d < 32.0f ? 32.0f : (d > 60.0f ? 60.0f : 0.0f);
  if (band > 0) {
    CameraPosition.x = p->xPos + band * sinYaw;
    CameraPosition.z = p->zPos - band * cosYaw;
  }
}

void HandlePlayerRotation(float* x, float* y, float* z) {
  IdentityMatrix(&MatrixObject);
  MatrixWorldRotateZ(PlayerTargetRotationZ);
  MatrixMultiply(&MatrixObject, &MatrixWorld);
  MatrixWorldRotateX(PlayerTargetRotationX);
  MatrixMultiply(&MatrixObject, &MatrixWorld);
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
  p->floorProbeY = -4.0f;
  PlayerTargetRotationX = PlayerTargetRotationZ = 0;
  CameraRotateY = 0;
  CameraRotateX = 0;
  CameraAirTimer = 0;
  // Back at the act's start, the camera behind it and 15 up.
  PlacePlayerAtStart(p, 15.0f);
  return true;
}
