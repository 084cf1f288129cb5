// The level's objects: rings the player collects and springs that throw it
// upward, kept in one fixed array of slots, with their drawing and the drop
// shadow that the player reuses.
#pragma once
#include <cstdint>
#include "platform/Drawing.h"
#include "world/ViewVolume.h"

// Object kinds (2 is not used).
enum {
  OBJECT_NONE = 0,  // never placed, or a sparkle that has ended
  OBJECT_RING = 1,
  OBJECT_SPARKLE = 3,  // a collected ring, sparkling for 16 frames
  OBJECT_SPRING = 4,
};

struct LevelObject {
  uint8_t kind;
  uint8_t subKind;  // stored, read by nothing
  float x, y, z;    // world position of the object's centre
  int32_t timer;    // frames of a collected ring's sparkle
  int32_t inUse;    // processed and drawn only when above 0
};

enum { LEVEL_OBJECT_COUNT = 1100 };
extern LevelObject LevelObjects[LEVEL_OBJECT_COUNT];
extern int32_t TempObjectPos;   // the slot CreateObject looks at next; starts at 868
extern float AngleTimer;        // common spin angle of rings and their shadows, radians
extern int32_t ObjectLoop;      // loop index of DrawObjects
extern int32_t RingsCollected;  // rings the player has touched this run (a new game continues the last)

// Places an object in the slot at TempObjectPos, or the one after it when that is taken.
void CreateObject(unsigned char kind, unsigned char subKind, float x, float y, float z);
// One running frame: sparkles age, touched rings are collected, springs launch the player.
void ProcessObjects();
// The turn of a sparkle's sprite at this age (a quarter turn every four frames);
// false once its four phases are over.
bool SparkleRotation(int32_t timer, float* rotX);
// Draws every object in use.
void DrawObjects();
// Adds to balls[count] on the balls around what DrawObjects would draw now
// (those out of view left out), at most two for each object slot; returns the
// new count.
int AddObjectBalls(DrawnBall* balls, int count);
// The radius of the ball around a model's origin that holds every vertex;
// infinite when a coordinate is not a finite number.
float FindModelRadius(const TMF& model);
// The models DrawObjectModel draws; the ring and the spring index
// ObjectModel and ObjectTexture.
enum { OBJECT_MODEL_RING = 0, OBJECT_MODEL_SPRING = 1, OBJECT_MODEL_SPARKLE = 2 };
// Draws an object model (OBJECT_MODEL_*) at (x, y, z), turned by rotY, rotZ, rotX.
void DrawObjectModel(int model, float x, float y, float z, float rotY, float rotZ, float rotX);
// Builds the drop shadow under (x, y, z), on the nearest floor below: its
// quad and, in MatrixObject, its world matrix. False, with nothing built,
// when no floor lies within depth below.
bool PlaceModelShadow(float x, float y, float z, float depth, float halfWidth, float halfDepth, float yaw,
                      VertexColour quad[4]);
// Draws the drop shadow that PlaceModelShadow builds.
void DrawModelShadow(float x, float y, float z, float depth, float halfWidth, float halfDepth, float yaw);
// The ball that holds that shadow wherever it lands: on the segment its
// search covers below (x, y, z), a quad of at most twice its half sizes.
DrawnBall FindShadowBall(float x, float y, float z, float depth, float halfWidth, float halfDepth);
