// The floor test: a ray segment cast through the level's collision grid.
#pragma once
#include <cstdint>
#include "coldet/ColDet.h"

extern uint8_t Collided;  // 1 if the latest floor test or shadow search hit the level

// Casts the segment (dx, dy, dz) from (*x, *y, *z) through the grid cells
// around the position. On a hit the position moves to the hit point of the
// last cell hit in row-then-column order and the target tilt follows that
// triangle; on a miss the position stays and the target tilt is cleared.
// Returns Collided.
uint8_t ObjectFloorCollision(float* x, float* y, float* z, float dx, float dy, float dz);

// The unit normal (Q - P) x (R - P) of the triangle P, Q, R (nine floats);
// each component within [-1, 1]. False when the triangle has none (degenerate,
// or too large to measure).
bool FindTriangleNormal(const float triangle[9], Vector3D* normal);

// The cells along one grid axis within reach cells of a point that lies rel
// units past the grid's origin: first, then upward while below limit (as a
// float). Empty when the point lies more than reach cells before the grid.
void FindCellSpan(float rel, int reach, uint16_t cellCount, int* first, float* limit);
