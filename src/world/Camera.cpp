/*
 * Defines the storage for the camera state shared across the game.
 */
#include "world/Camera.h"

Vector3D CameraPosition;
float CameraRotateY;
float CameraRotateX;
int32_t CameraAirTimer;
Vector3D CameraEye;
float CameraCullX, CameraCullZ;
