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

// True when the floor test casting (dx, dy, dz) from (x, y, z) would hit the
// level; moves nothing and leaves Collided and the target tilt alone.
bool FindFloorHit(float x, float y, float z, float dx, float dy, float dz);
// Sets the player's target tilt to lie on the triangle (nine floats), as a
// floor test that hits it does.
void SetFloorTilt(const float triangle[9]);

// The unit normal (Q - P) x (R - P) of the triangle P, Q, R (nine floats);
// each component within [-1, 1]. False when the triangle has none (degenerate,
// or too large to measure).
bool FindTriangleNormal(const float triangle[9], Vector3D* normal);

// The cells along one grid axis within reach cells of a point that lies rel
// units past the grid's origin: first, then upward while below limit (as a
// float). Empty when the point lies more than reach cells before the grid.
void FindCellSpan(float rel, int reach, uint16_t cellCount, int* first, float* limit);

// A rectangle of grid cells: rows from firstRow and columns from firstColumn,
// each upward while below its limit (compared as floats, as FindCellSpan gives it).
struct CellRange {
  int firstRow, firstColumn;
  float rowLimit, columnLimit;
};
// The cells within reach cells of (x, z) in world units.
CellRange FindCellsAround(float x, float z, int reach);
// Called for each cell the ray hits, with the hit point and triangle;
// context is the caster's own.
typedef void (*CellHitVisitor)(const float point[3], const float triangle[9], void* context);
// Asks the collision model of every cell in range, row by row and column by
// column, for the nearest hit of origin + t direction, t from segmin to
// segmax, and hands each hit to visit.
void CastThroughCells(const CellRange& cells, const float origin[3], const float direction[3], float segmin,
                      float segmax, CellHitVisitor visit, void* context);

// Where a segment meets a face of the level: how far along it (0 at its
// start, 1 at its end), the point, the face's unit normal (towards its front,
// the side its winding faces; zero for a face without one) and its corners.
struct SegmentHit {
  float t;
  float point[3];
  Vector3D normal;
  float triangle[9];
};
// The nearest face the segment from `from` to `to` meets, from either side,
// in the cells the segment passes. False when it meets none.
bool FindSegmentHit(const float from[3], const float to[3], SegmentHit* hit);
// The first face through which the segment enters the level: met from the
// front, with the segment's end behind the face's plane by more than a hair.
// Faces met from behind (on the way out of the inside, or up through a
// one-sided floor) and faces the segment only runs along or stops on are
// passed. False when it enters nowhere.
bool FindSegmentEntry(const float from[3], const float to[3], SegmentHit* hit);
