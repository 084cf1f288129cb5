// The collision models: triangle soups answering segment queries with
// Bullet's bounding-volume tree doing the search.
//
// Rules the callers depend on, and how they are kept:
// - Coordinates that lie exactly on a triangle's plane (feet standing on the
//   floor) must hit. The segment handed to Bullet is therefore stretched by a
//   small margin at both ends, and a hit is kept when it lies within the
//   requested range give or take that margin, which only absorbs rounding.
// - A ray through an edge or vertex shared by two triangles must hit one of
//   them, or the player falls through a seam. Bullet's float triangle test
//   rounds the hit point before testing the edges and so can reject both
//   sides of a seam; every triangle it rejects is tested again here in
//   double precision with inclusive edges.
// - Most cells asked by the floor test are nowhere near the ray, so the ray is
//   first clipped against the model's box; a miss there never enters Bullet.
//   The clipped segment also keeps the huge default range (3.4e38) out of
//   Bullet's float arithmetic.
// - Bullet crashes on an empty mesh, so a model without triangles builds
//   nothing and never hits.
// - finalize only measures the model's box; Bullet's tree is built by the
//   first query that gets past the box. A level makes one model per cell and
//   the floor test only ever reaches the cells the player comes near, so the
//   trees of the rest are never paid for, at start-up or later.
// - A model fills an array of its own while triangles are added; finalize
//   moves them into a store shared by all models, made of large chunks asked
//   for in huge pages, and frees the array, which the next model then
//   reuses. A level's grid holds a hundred thousand triangles, and copying
//   them into fresh small pages one fault at a time took most of its loading.
#include "coldet/ColDet.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace {

// Bullet addresses vertices through int indices: keep the count within them.
const int MAX_TRIANGLES = 0x7fffffff / 9;
// Margin relative to the model's coordinate scale: about 80 float steps, far
// below anything a player could see, far above rounding of a stored position.
const double RELATIVE_MARGIN = 1e-5;
// Barycentric slack for the exact edge test: a point this close outside a
// triangle still hits it, so both sides of a seam can never reject it.
const double EDGE_SLACK = 1e-7;

class ColDetModel;

// A piece of the shared triangle store; freed when no model keeps triangles there.
struct TriangleChunk {
  float* floats;  // room for capacity floats
  size_t capacity;
  size_t used;
  int models;  // models whose triangles lie here
};

const size_t CHUNK_FLOATS = (4 << 20) / sizeof(float);  // 4 MiB: two huge pages
const size_t HUGE_PAGE = 2 << 20;
TriangleChunk* CurrentChunk = nullptr;  // where the next model's triangles go

TriangleChunk* AllocateChunk(size_t floats) {
  size_t bytes = (floats * sizeof(float) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  float* memory = static_cast<float*>(std::aligned_alloc(HUGE_PAGE, bytes));
  if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return new TriangleChunk{memory, bytes / sizeof(float), 0, 0};
}

// Room for count floats in the store, or null when none can be had.
float* TakeFromStore(size_t count, TriangleChunk** chunk) {
  if (!CurrentChunk || CurrentChunk->capacity - CurrentChunk->used < count) {
    TriangleChunk* fresh = AllocateChunk(count > CHUNK_FLOATS ? count : CHUNK_FLOATS);
    if (!fresh) return nullptr;
    // The old chunk lives on while models keep triangles there.
    if (CurrentChunk && CurrentChunk->models == 0) {
      std::free(CurrentChunk->floats);
      delete CurrentChunk;
    }
    CurrentChunk = fresh;
  }
  float* room = CurrentChunk->floats + CurrentChunk->used;
  CurrentChunk->used += count;
  CurrentChunk->models++;
  *chunk = CurrentChunk;
  return room;
}

void ReturnToStore(TriangleChunk* chunk) {
  if (--chunk->models > 0) return;
  // The current chunk is kept for the next models; once none keeps
  // triangles there it is filled from the start again, so loading level
  // after level does not run through fresh chunks.
  if (chunk == CurrentChunk) {
    chunk->used = 0;
    return;
  }
  std::free(chunk->floats);
  delete chunk;
}

// One query's search state; Bullet calls it for every triangle whose box the
// segment meets.
class RaySearch : public btTriangleRaycastCallback {
 public:
  RaySearch(const ColDetModel* model, const btVector3& from, const btVector3& to)
      : btTriangleRaycastCallback(from, to), model(model) {}
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override;
  btScalar reportHit(const btVector3& normal, btScalar fraction, int partId, int triangleIndex) override;

  const ColDetModel* model;
  double start[3];     // point at the segment's start
  double dir[3];       // step per unit of s, pointing from start to end
  double sLow, sHigh;  // accepted range of s, margins included
  bool closest;
  bool found = false;
  double bestS = 0.0;
  int bestTriangle = -1;
  bool bulletHit = false;  // Bullet reported the triangle now being processed

  bool AcceptTriangle(int index, bool checkEdges);
};

class ColDetModel : public CollisionModel3D {
 public:
  ~ColDetModel() override {
    DropStructure();
    if (chunk)
      ReturnToStore(chunk);
    else
      std::free(vertices);
  }
  void addTriangle(const float* v1, const float* v2, const float* v3) override;
  void finalize() override;
  bool rayCollision(const float origin[3], const float direction[3], bool closest, float segmin, float segmax) override;
  bool getCollisionPoint(float point[3], bool modelCoordinates) const override;
  bool getCollidingTriangles(float t1[9], float t2[9], bool modelCoordinates) const override;

  // Nine floats a triangle, in the order added; Bullet reads them in place.
  // Either an array of the model's own or, once finalized, a piece of the store.
  float* vertices = nullptr;
  int triangleCount = 0;
  int capacity = 0;
  TriangleChunk* chunk = nullptr;  // the store's chunk holding vertices, if any

 private:
  void DropStructure() {
    delete shape;
    delete mesh;
    delete[] indices;
    shape = nullptr;
    mesh = nullptr;
    indices = nullptr;
    measured = false;
  }
  void BuildTree();
  void MoveToStore();
  void LeaveStore();

  int* indices = nullptr;                      // 0, 1, 2, ... for the tree: no vertex sharing, no duplicate search
  btTriangleIndexVertexArray* mesh = nullptr;  // must outlive shape
  btBvhTriangleMeshShape* shape = nullptr;
  float boxMin[3] = {0, 0, 0};
  float boxMax[3] = {0, 0, 0};
  double margin = 0.0;    // world units
  bool measured = false;  // box and margin hold for the triangles added so far

  bool hasHit = false;
  float hitPoint[3] = {0, 0, 0};
  int hitTriangle = -1;
};

// Intersects the segment with the triangle's plane in double precision, and
// with checkEdges also decides inside/outside; keeps the hit if it is in range
// and, in closest mode, nearer the start than the best so far.
bool RaySearch::AcceptTriangle(int index, bool checkEdges) {
  const float* t = model->vertices + 9 * index;
  double a[3] = {t[0], t[1], t[2]};
  double e1[3] = {t[3] - a[0], t[4] - a[1], t[5] - a[2]};
  double e2[3] = {t[6] - a[0], t[7] - a[1], t[8] - a[2]};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  double nd = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
  if (nn == 0.0 || nd == 0.0) return false;  // degenerate, or the ray runs along the plane
  double s = (n[0] * (a[0] - start[0]) + n[1] * (a[1] - start[1]) + n[2] * (a[2] - start[2])) / nd;
  if (!(s >= sLow && s <= sHigh)) return false;
  if (found && (!closest || s >= bestS)) return false;
  if (checkEdges) {
    double p[3] = {start[0] + s * dir[0], start[1] + s * dir[1], start[2] + s * dir[2]};
    for (int i = 0; i < 3; i++) {
      const float* u = t + 3 * i;
      const float* v = t + 3 * ((i + 1) % 3);
      double edge[3] = {v[0] - (double)u[0], v[1] - (double)u[1], v[2] - (double)u[2]};
      double toP[3] = {p[0] - u[0], p[1] - u[1], p[2] - u[2]};
      double c[3] = {edge[1] * toP[2] - edge[2] * toP[1], edge[2] * toP[0] - edge[0] * toP[2],
                     edge[0] * toP[1] - edge[1] * toP[0]};
      // c·n / nn is the barycentric weight of the opposite vertex.
      if (c[0] * n[0] + c[1] * n[1] + c[2] * n[2] < -EDGE_SLACK * nn) return false;
    }
  }
  found = true;
  bestS = s;
  bestTriangle = index;
  return true;
}

void RaySearch::processTriangle(btVector3* triangle, int partId, int triangleIndex) {
  if (found && !closest) return;  // any hit will do
  bulletHit = false;
  btTriangleRaycastCallback::processTriangle(triangle, partId, triangleIndex);
  if (!bulletHit) AcceptTriangle(triangleIndex, true);
}

btScalar RaySearch::reportHit(const btVector3& normal, btScalar fraction, int partId, int triangleIndex) {
  bulletHit = true;
  // Bullet found the ray inside the triangle; the distance is recomputed in
  // double so the range check does not inherit float rounding.
  if (AcceptTriangle(triangleIndex, false) && closest) return fraction;
  return m_hitFraction;
}

void ColDetModel::addTriangle(const float* v1, const float* v2, const float* v3) {
  if (triangleCount >= MAX_TRIANGLES) return;
  // A NaN or infinite corner cannot be hit, and would poison the box and the
  // margin that every query relies on: such a triangle is left out.
  for (int i = 0; i < 3; i++)
    if (!std::isfinite(v1[i]) || !std::isfinite(v2[i]) || !std::isfinite(v3[i])) return;
  // Growing may move the arrays Bullet points into: a late triangle means
  // the structure is built again before the next query.
  DropStructure();
  if (chunk) LeaveStore();
  if (triangleCount == capacity) {
    int grown = capacity < 16 ? 16 : (capacity > MAX_TRIANGLES / 2 ? MAX_TRIANGLES : capacity * 2);
    float* moreVertices = (float*)std::realloc(vertices, sizeof(float) * 9 * (size_t)grown);
    if (!moreVertices) return;
    vertices = moreVertices;
    capacity = grown;
  }
  float* out = vertices + 9 * triangleCount;
  std::memcpy(out, v1, 3 * sizeof(float));
  std::memcpy(out + 3, v2, 3 * sizeof(float));
  std::memcpy(out + 6, v3, 3 * sizeof(float));
  triangleCount++;
}

void ColDetModel::finalize() {
  if (measured || triangleCount == 0) return;
  double scale = 0.0;
  for (int axis = 0; axis < 3; axis++) {
    boxMin[axis] = boxMax[axis] = vertices[axis];
    for (int i = 1; i < 3 * triangleCount; i++) {
      float c = vertices[3 * i + axis];
      if (c < boxMin[axis]) boxMin[axis] = c;
      if (c > boxMax[axis]) boxMax[axis] = c;
    }
    scale = std::fmax(scale, std::fmax(std::fabs(boxMin[axis]), std::fabs(boxMax[axis])));
  }
  margin = RELATIVE_MARGIN * (1.0 + scale);
  measured = true;
  if (!chunk) MoveToStore();
}

void ColDetModel::MoveToStore() {
  TriangleChunk* piece = nullptr;
  float* room = TakeFromStore(9 * (size_t)triangleCount, &piece);
  if (!room) return;  // the model keeps its own array
  std::memcpy(room, vertices, sizeof(float) * 9 * (size_t)triangleCount);
  std::free(vertices);
  vertices = room;
  capacity = triangleCount;
  chunk = piece;
}

// Back into an array of the model's own, which can grow again.
void ColDetModel::LeaveStore() {
  if (!chunk) return;
  float* own = static_cast<float*>(std::malloc(sizeof(float) * 9 * (size_t)(triangleCount > 0 ? triangleCount : 1)));
  if (own) std::memcpy(own, vertices, sizeof(float) * 9 * (size_t)triangleCount);
  ReturnToStore(chunk);
  chunk = nullptr;
  vertices = own;
  capacity = own ? triangleCount : 0;
  if (!own) triangleCount = 0;
}

void ColDetModel::BuildTree() {
  indices = new int[3 * (size_t)triangleCount];
  for (int i = 0; i < 3 * triangleCount; i++) indices[i] = i;
  mesh = new btTriangleIndexVertexArray(triangleCount, indices, 3 * sizeof(int), 3 * triangleCount, vertices,
                                        3 * sizeof(float));
  shape = new btBvhTriangleMeshShape(mesh, true);
}

bool ColDetModel::rayCollision(const float origin[3], const float direction[3], bool closest, float segmin,
                               float segmax) {
  hasHit = false;
  if (triangleCount == 0) return false;
  finalize();

  // Measure s from the segment's start towards its end, so the reversed
  // search and the forward one are the same search.
  double sign = segmax >= segmin ? 1.0 : -1.0;
  double length = std::fabs((double)segmax - segmin);
  double start[3], dir[3];
  double dirLength = 0.0;
  for (int i = 0; i < 3; i++) {
    start[i] = origin[i] + (double)segmin * direction[i];
    dir[i] = sign * direction[i];
    dirLength += dir[i] * dir[i];
  }
  dirLength = std::sqrt(dirLength);
  if (!(dirLength > 0.0) || !std::isfinite(dirLength) || !(length >= 0.0)) return false;
  double slack = margin / dirLength;  // the margin in units of s

  // Clip to the box grown by the margin; an empty piece is a miss at once.
  double sLow = -slack, sHigh = length + slack;
  for (int i = 0; i < 3; i++) {
    if (!std::isfinite(start[i])) return false;
    double lo = boxMin[i] - margin, hi = boxMax[i] + margin;
    if (dir[i] == 0.0) {
      if (start[i] < lo || start[i] > hi) return false;
      continue;
    }
    double s0 = (lo - start[i]) / dir[i], s1 = (hi - start[i]) / dir[i];
    if (s0 > s1) std::swap(s0, s1);
    if (s0 > sLow) sLow = s0;
    if (s1 < sHigh) sHigh = s1;
  }
  if (!(sLow < sHigh)) return false;

  btVector3 from((btScalar)(start[0] + sLow * dir[0]), (btScalar)(start[1] + sLow * dir[1]),
                 (btScalar)(start[2] + sLow * dir[2]));
  btVector3 to((btScalar)(start[0] + sHigh * dir[0]), (btScalar)(start[1] + sHigh * dir[1]),
               (btScalar)(start[2] + sHigh * dir[2]));
  if (!shape) BuildTree();
  RaySearch search(this, from, to);
  for (int i = 0; i < 3; i++) {
    search.start[i] = start[i];
    search.dir[i] = dir[i];
  }
  // Hits are kept within the requested range plus the margin, not the box clip.
  search.sLow = -slack;
  search.sHigh = length + slack;
  search.closest = closest;
  shape->performRaycast(&search, from, to);
  if (!search.found) return false;

  hasHit = true;
  hitTriangle = search.bestTriangle;
  for (int i = 0; i < 3; i++) hitPoint[i] = (float)(start[i] + search.bestS * dir[i]);
  return true;
}

bool ColDetModel::getCollisionPoint(float point[3], bool modelCoordinates) const {
  if (!hasHit) return false;
  // No transform is ever set on a model: model and world coordinates agree.
  if (point) std::memcpy(point, hitPoint, sizeof(hitPoint));
  return true;
}

bool ColDetModel::getCollidingTriangles(float t1[9], float t2[9], bool modelCoordinates) const {
  if (!hasHit) return false;
  // t2 would be the other model's triangle in a model-against-model test,
  // which this layer does not offer.
  if (t1) std::memcpy(t1, vertices + 9 * hitTriangle, 9 * sizeof(float));
  return true;
}

}  // namespace

CollisionModel3D* newCollisionModel3D(bool isStatic) {
  // Static and moving models are the same here: no model ever moves.
  return new ColDetModel();
}
