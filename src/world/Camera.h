// The camera's globals: where the eye is, which way it looks, and the point
// around which the drawn window of level cells is centred.
#pragma once
#include <cstdint>
#include "coldet/ColDet.h"

extern Vector3D CameraPosition;  // the eye point in the world, moved by the player physics
extern float CameraRotateY;      // yaw, radians
extern float CameraRotateX;      // vertical speed as the camera sees it; places the eye in y
extern int32_t CameraAirTimer;   // 0..30 frames spent in the air; places the eye in y
extern Vector3D CameraEye;       // the eye point of this frame's drawing
extern float CameraCullX, CameraCullZ;  // centre of the drawn window of level cells
