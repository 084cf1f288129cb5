#include "world/Player.h"

PlayerData Player[PLAYER_COUNT];
uint8_t PNumber;

float PlayerTargetRotationX, PlayerTargetRotationZ;
float PlayerRotationX, PlayerRotationZ;
float PlayerPrevRotationX, PlayerPrevRotationZ;
int32_t PlayerRotationTimerX, PlayerRotationTimerZ;
float PlayerJumpRotationX;

void ResetPlayerRotation() {
  PlayerTargetRotationZ = 0;
  PlayerTargetRotationX = 0;
}

// Blends one axis from the tilt at which the blend started towards the target
// over ten steps. A target that moves during a blend is followed by the running
// blend, including a move back to the start tilt: a blend is only idle when no
// timer runs, so the drawn tilt never stays stuck between two targets.
static void StepTiltAxis(float* rotation, float* prev, float target, int32_t* timer) {
  if (*timer == 0) {
    if (*prev == target) return;
    *timer = 1;
    *prev = *rotation;
    return;
  }
  *rotation = (float)((*prev * (float)(10 - *timer) + target * (float)*timer) * 0.1);
  *timer += 1;
  if (*timer > 10) {
    *timer = 0;
    *rotation = target;
    *prev = target;
  }
}

void StepPlayerTilt() {
  StepTiltAxis(&PlayerRotationZ, &PlayerPrevRotationZ, PlayerTargetRotationZ, &PlayerRotationTimerZ);
  StepTiltAxis(&PlayerRotationX, &PlayerPrevRotationX, PlayerTargetRotationX, &PlayerRotationTimerX);
}
