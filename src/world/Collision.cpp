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

static bool IsFinite3(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

CellRange FindCellsAround(float x, float z, int reach) {
  CellRange cells;
  FindCellSpan(z - LevelModel.originZ, reach, LevelModel.rows, &cells.firstRow, &cells.rowLimit);
  FindCellSpan(x - LevelModel.originX, reach, LevelModel.columns, &cells.firstColumn, &cells.columnLimit);
  return cells;
}

void CastThroughCells(const CellRange& cells, const float origin[3], const float direction[3], float segmin,
                      float segmax, CellHitVisitor visit, void* context) {
  if (!LCollision) return;
  for (int row = cells.firstRow; (float)row < cells.rowLimit; ++row) {
    for (int column = cells.firstColumn; (float)column < cells.columnLimit; ++column) {
      CollisionModel3D* cell = LCollision[row][column];
      if (!cell || !cell->rayCollision(origin, direction, true, segmin, segmax)) continue;
      float point[3];
      float triangle[9];
      if (!cell->getCollisionPoint(point, true) || !cell->getCollidingTriangles(triangle, nullptr, true)) continue;
      visit(point, triangle, context);
    }
  }
}

// What the floor test keeps of the cells' hits: the last one in scan order.
struct FloorHit {
  bool found;
  float* point;
  float* triangle;
};

static void KeepFloorHit(const float point[3], const float triangle[9], void* context) {
  FloorHit* floor = (FloorHit*)context;
  if (!IsFinite3(point[0], point[1], point[2])) return;
  floor->found = true;
  for (int i = 0; i < 3; ++i) floor->point[i] = point[i];
  for (int i = 0; i < 9; ++i) floor->triangle[i] = triangle[i];
}

// The floor test's search, changing nothing: the hit point and triangle of
// the last cell hit in row-then-column order. False on a miss.
static bool CastFloorSegment(const float origin[3], float dx, float dy, float dz, float point[3], float triangle[9]) {
  float relX = origin[0] - LevelModel.originX;
  float relZ = origin[2] - LevelModel.originZ;
  float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A segment without a direction, or a position or grid out of measure, finds
  // nothing rather than carrying a NaN into the player.
  if (!IsFinite3(origin[1], relX, relZ) || !(length > 0.0f) || !std::isfinite(length) || !LCollision) return false;
  const float direction[3] = {dx / length, dy / length, dz / length};
  // Every cell is asked with the entry position; the last hit in scan order decides.
  FloorHit floor = {false, point, triangle};
  CastThroughCells(FindCellsAround(origin[0], origin[2], FLOOR_REACH), origin, direction, 0.0f, length, KeepFloorHit,
                   &floor);
  return floor.found;
}

void SetFloorTilt(const float triangle[9]) {
  Vector3D n;
  if (!FindTriangleNormal(triangle, &n)) {
    // A triangle with no normal is taken as level ground.
    PlayerTargetRotationZ = 0;
    PlayerTargetRotationX = 0;
    return;
  }
  PlayerTargetRotationZ = (float)ASin(n.z);
  if (n.y < 0)
    PlayerTargetRotationX = (float)(ASin(n.x) + 3.1415927);
  else
    PlayerTargetRotationX = (float)-ASin(n.x);
}

uint8_t ObjectFloorCollision(float* x, float* y, float* z, float dx, float dy, float dz) {
  Collided = 0;
  const float origin[3] = {*x, *y, *z};
  float point[3] = {};  // written on a hit, the only time it is read
  float triangle[9] = {};
  if (!CastFloorSegment(origin, dx, dy, dz, point, triangle)) {
    ResetPlayerRotation();
    return 0;
  }
  Collided = 1;
  *x = point[0];
  *y = point[1];
  *z = point[2];
  SetFloorTilt(triangle);
  return 1;
}

bool FindFloorHit(float x, float y, float z, float dx, float dy, float dz) {
  const float origin[3] = {x, y, z};
  float point[3] = {}, triangle[9] = {};
  return CastFloorSegment(origin, dx, dy, dz, point, triangle);
}

// ---- Segment casts: the first face a short segment meets, in any cell it passes ----

// A segment's cells are those its bounding box (grown by this much, so a face
// on a cell border is found from either side) overlaps.
static const float SEGMENT_CELL_PAD = 1.0f;
// A segment whose end lies less than this far behind a face has not entered:
// it ran along the face, or stopped on it.
static const float ENTRY_DEPTH = 1e-3f;
// Faces met from behind are passed by going on a little past them, at most
// this many times.
enum { SEGMENT_PASSES = 8 };
static const float PASS_STEP = 0.01f;

// The cells along one axis that [low, high] (world units) overlaps, clipped
// to the grid: first..last inclusive; false when none.
static bool FindSegmentCells(float low, float high, float origin, uint16_t count, int* first, int* last) {
  float a = (low - SEGMENT_CELL_PAD - origin) * CELL_SCALE;
  float b = (high + SEGMENT_CELL_PAD - origin) * CELL_SCALE;
  if (!(b >= 0.0f) || !(a < (float)count)) return false;
  *first = a < 0.0f ? 0 : (int)a;
  *last = b >= (float)count ? count - 1 : (int)b;
  return *first <= *last;
}

// What the segment casts keep of the cells' hits: the nearest along the segment.
struct NearestFace {
  const float* from;
  const float* d;
  float lengthSquared;
  bool found;
  SegmentHit* hit;
};

static void KeepNearestFace(const float point[3], const float triangle[9], void* context) {
  NearestFace* nearest = (NearestFace*)context;
  if (!IsFinite3(point[0], point[1], point[2])) return;
  const float* from = nearest->from;
  const float* d = nearest->d;
  SegmentHit* hit = nearest->hit;
  float t = ((point[0] - from[0]) * d[0] + (point[1] - from[1]) * d[1] + (point[2] - from[2]) * d[2]) /
            nearest->lengthSquared;
  if (nearest->found && !(t < hit->t)) return;
  Vector3D n = {0, 0, 0};
  FindTriangleNormal(triangle, &n);
  nearest->found = true;
  hit->t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  for (int i = 0; i < 3; ++i) hit->point[i] = point[i];
  for (int i = 0; i < 9; ++i) hit->triangle[i] = triangle[i];
  hit->normal = n;
}

// The nearest face along from + t (to - from), t from tStart to 1, over the
// cells the segment passes.
static bool FindNearestFace(const float from[3], const float to[3], float tStart, SegmentHit* hit) {
  if (!LCollision) return false;
  const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  float lengthSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared) || !IsFinite3(from[0], from[1], from[2])) return false;
  int firstRow, lastRow, firstColumn, lastColumn;
  if (!FindSegmentCells(std::fmin(from[2], to[2]), std::fmax(from[2], to[2]), LevelModel.originZ, LevelModel.rows,
                        &firstRow, &lastRow) ||
      !FindSegmentCells(std::fmin(from[0], to[0]), std::fmax(from[0], to[0]), LevelModel.originX, LevelModel.columns,
                        &firstColumn, &lastColumn))
    return false;
  const CellRange cells = {firstRow, firstColumn, (float)(lastRow + 1), (float)(lastColumn + 1)};
  NearestFace nearest = {from, d, lengthSquared, false, hit};
  CastThroughCells(cells, from, d, tStart, 1.0f, KeepNearestFace, &nearest);
  return nearest.found;
}

bool FindSegmentHit(const float from[3], const float to[3], SegmentHit* hit) {
  return FindNearestFace(from, to, 0.0f, hit);
}

bool FindSegmentEntry(const float from[3], const float to[3], SegmentHit* hit) {
  const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > 0.0f)) return false;
  float tStart = 0.0f;
  for (int pass = 0; pass < SEGMENT_PASSES && tStart <= 1.0f; ++pass) {
    if (!FindNearestFace(from, to, tStart, hit)) break;
    const Vector3D& n = hit->normal;
    // How far the segment's end lies behind the face's plane.
    float behind = -(n.x * d[0] + n.y * d[1] + n.z * d[2]) * (1.0f - hit->t);
    if (behind > ENTRY_DEPTH) return true;
    tStart = hit->t + PASS_STEP / length;
  }
  // Going on past a face met from behind also passes a face that meets it
  // there (where the segment leaves one face across its shared edge into the
  // next): look back from the end, which lies behind the face it entered.
  SegmentHit back;
  if (!FindNearestFace(to, from, 0.0f, &back)) return false;
  const Vector3D& n = back.normal;
  float endBehind = -(n.x * (to[0] - back.point[0]) + n.y * (to[1] - back.point[1]) + n.z * (to[2] - back.point[2]));
  float startFront =
      n.x * (from[0] - back.point[0]) + n.y * (from[1] - back.point[1]) + n.z * (from[2] - back.point[2]);
  if (!(endBehind > ENTRY_DEPTH) || !(startFront >= 0.0f)) return false;
  *hit = back;
  hit->t = 1.0f - back.t;
  return true;
}
