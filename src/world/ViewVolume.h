// The clip volume of the GL's current matrices as planes in the space the
// next draw's vertices are given in: what lies wholly outside it yields no
// pixel, so the drawing can drop it before the GL transforms it.
#pragma once
#include "coldet/ColDet.h"

struct ViewVolume {
  float planes[6][4];  // a.p + d >= 0 inside, (a, b, c) of unit length
  bool used[6];        // false for a plane the matrices leave undefined
};

// A ball in the world around something drawn.
struct DrawnBall {
  Vector3D centre;
  float radius;
};

// Derives the volume from a modelview and a projection, column-major as the
// GL keeps them.
void FindViewVolume(const float modelview[16], const float projection[16], ViewVolume* volume);
// Derives the volume from the GL's current modelview and projection.
void ReadViewVolume(ViewVolume* volume);
// True when the box lies wholly outside one of the planes, with a margin.
bool IsBoxOutsideView(const ViewVolume& volume, const float lo[3], const float hi[3]);
// True when the ball lies wholly outside one of the planes, with a margin; a
// centre or radius that is not a finite number is never outside.
bool IsBallOutsideView(const ViewVolume& volume, const Vector3D& centre, float radius);
