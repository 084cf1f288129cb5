#include "world/Collision.h"
#include <cmath>
#include "assets/Reader.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Player.h"

uint8_t Collided;

// Grid cells are 50 units square.
static const float CELL_SCALE = 0.02f;
static const float CELL_SIZE = 50.0f;
// The floor test looks about four cells each way around the position.
enum { FLOOR_REACH = 4 };

void FindCellSpan(float rel, int reach, uint16_t cellCount, int* first, float* limit) {
  float near = CELL_SIZE * (float)reach;
  float cell = rel * CELL_SCALE;
  // Written so that a NaN also gives the empty span.
  if (!(rel >= -near)) {
    *first = 0;
    *limit = 0;
    return;
  }
  // Compared as floats before the truncation, so a far point gives an empty span.
  float low = cell - (float)reach;
  if (rel < near)
    *first = 0;
  else
    *first = low > (float)cellCount ? cellCount : (int)low;
  float high = cell + (float)reach;
  *limit = high < (float)cellCount ? high : (float)cellCount;
}

// Rounding can carry a unit component a hair past 1, where the arc sine has no value.
static float ClampUnit(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

bool FindTriangleNormal(const float t[9], Vector3D* normal) {
  float e1x = t[3] - t[0], e1y = t[4] - t[1], e1z = t[5] - t[2];
  float e2x = t[6] - t[0], e2y = t[7] - t[1], e2z = t[8] - t[2];
  float nx = e1y * e2z - e1z * e2y;
  float ny = e1z * e2x - e1x * e2z;
  float nz = e1x * e2y - e1y * e2x;
  float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  normal->x = ClampUnit(nx / length);
  normal->y = ClampUnit(ny / length);
  normal->z = ClampUnit(nz / length);
  return true;
}

static bool IsFinite3(float a, float b, float c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

uint8_t ObjectFloorCollision(float* x, float* y, float* z, float dx, float dy, float dz) {
  Collided = 0;
  const float origin[3] = {*x, *y, *z};
  float relX = origin[0] - LevelModel.originX;
  float relZ = origin[2] - LevelModel.originZ;
  float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A segment without a direction, or a position or grid out of measure, finds
  // nothing rather than carrying a NaN into the player.
  if (!IsFinite3(origin[1], relX, relZ) || !(length > 0.0f) || !std::isfinite(length) || !LCollision) {
    ResetPlayerRotation();
    return 0;
  }
  const float direction[3] = {dx / length, dy / length, dz / length};
  float triangle[9] = {};
  int firstRow, firstColumn;
  float rowLimit, columnLimit;
  FindCellSpan(relZ, FLOOR_REACH, LevelModel.rows, &firstRow, &rowLimit);
  FindCellSpan(relX, FLOOR_REACH, LevelModel.columns, &firstColumn, &columnLimit);
  // Every cell is asked with the entry position; the last hit in scan order decides.
  for (int row = firstRow; (float)row < rowLimit; ++row) {
    for (int column = firstColumn; (float)column < columnLimit; ++column) {
      CollisionModel3D* cell = LCollision[row][column];
      if (!cell || !cell->rayCollision(origin, direction, true, 0.0f, length)) continue;
      float point[3];
      float hit[9];
      if (!cell->getCollisionPoint(point, true) || !IsFinite3(point[0], point[1], point[2])) continue;
      if (!cell->getCollidingTriangles(hit, nullptr, true)) continue;
      Collided = 1;
      *x = point[0];
      *y = point[1];
      *z = point[2];
      for (int i = 0; i < 9; ++i) triangle[i] = hit[i];
    }
  }
  if (!Collided) {
    ResetPlayerRotation();
    return 0;
  }
  Vector3D n;
  if (!FindTriangleNormal(triangle, &n)) {
    // A triangle with no normal is taken as level ground.
    PlayerTargetRotationZ = 0;
    PlayerTargetRotationX = 0;
    return 1;
  }
  PlayerTargetRotationZ = (float)ASin(n.z);
  if (n.y < 0)
    PlayerTargetRotationX = (float)(ASin(n.x) + 3.1415927);
  else
    PlayerTargetRotationX = (float)-ASin(n.x);
  return 1;
}
