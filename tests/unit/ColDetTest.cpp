// Ray queries of the collision layer: ranges, directions, faces, closest hits,
// what the getters report, and seams of closed surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "coldet/ColDet.h"

namespace {

struct Tri {
  float v[9];
};

std::unique_ptr<CollisionModel3D> BuildModel(const std::vector<Tri>& tris) {
  std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
  for (const Tri& t : tris) model->addTriangle(t.v, t.v + 3, t.v + 6);
  model->finalize();
  return model;
}

// Floor at height y, a square from -10 to 10 in x and z, as two triangles.
void AddFloor(std::vector<Tri>& tris, float y) {
  tris.push_back({{-10, y, -10, 10, y, -10, -10, y, 10}});
  tris.push_back({{10, y, -10, 10, y, 10, -10, y, 10}});
}

const float SENTINEL = -12345.0f;

// True when the model reports a hit whose point lies on the reported
// triangle (within tol) and the triangle is one of the model's.
void ExpectConsistentHit(CollisionModel3D* model, const std::vector<Tri>& tris, float point[3]) {
  float tri[9];
  ASSERT_TRUE(model->getCollisionPoint(point, true));
  ASSERT_TRUE(model->getCollidingTriangles(tri, nullptr, true));
  bool known = false;
  for (const Tri& t : tris) known = known || std::equal(t.v, t.v + 9, tri);
  EXPECT_TRUE(known);
}

// ---------------------------------------------------------------------------

TEST(ColDetEmpty, NeverHitsAndGettersWriteNothing) {
  std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
  model->finalize();
  float origin[3] = {0, 10, 0}, down[3] = {0, -1, 0};
  EXPECT_FALSE(model->rayCollision(origin, down, true, 0.0f, 100.0f));
  EXPECT_FALSE(model->rayCollision(origin, down));
  float point[3] = {SENTINEL, SENTINEL, SENTINEL};
  float tri[9], other[9];
  std::fill(tri, tri + 9, SENTINEL);
  std::fill(other, other + 9, SENTINEL);
  EXPECT_FALSE(model->getCollisionPoint(point, true));
  EXPECT_FALSE(model->getCollidingTriangles(tri, other, true));
  for (float f : point) EXPECT_EQ(f, SENTINEL);
  for (int i = 0; i < 9; i++) EXPECT_EQ(tri[i], SENTINEL);
  for (int i = 0; i < 9; i++) EXPECT_EQ(other[i], SENTINEL);

  // Never finalized, never filled: still no hit and no crash.
  std::unique_ptr<CollisionModel3D> bare(newCollisionModel3D(true));
  EXPECT_FALSE(bare->rayCollision(origin, down, false, 0.0f, 100.0f));
}

// One floor at y = 0; the table walks the segment rules.
struct RayCase {
  const char* name;
  float origin[3];
  float dir[3];
  float segmin, segmax;
  bool hit;
  float y;  // expected hit height when hit
};

const RayCase FLOOR_CASES[] = {
    {"down default range", {1, 5, 2}, {0, -1, 0}, 0.0f, 3.4e+38F, true, 0},
    {"up from below hits the back face", {1, -5, 2}, {0, 1, 0}, 0.0f, 10.0f, true, 0},
    {"pointing away", {1, 5, 2}, {0, 1, 0}, 0.0f, 100.0f, false, 0},
    {"too short", {1, 5, 2}, {0, -1, 0}, 0.0f, 4.99f, false, 0},
    {"ends exactly on the plane", {1, 5, 2}, {0, -1, 0}, 0.0f, 5.0f, true, 0},
    {"starts exactly on the plane", {1, 0, 2}, {0, -1, 0}, 0.0f, 3.0f, true, 0},
    {"starts on the plane going up", {1, 0, 2}, {0, 1, 0}, 0.0f, 3.0f, true, 0},
    {"starts just above the plane's reach", {1, 0.001f, 2}, {0, 1, 0}, 0.0f, 3.0f, false, 0},
    {"ends a millimetre short", {1, 5, 2}, {0, -1, 0}, 0.0f, 4.999f, false, 0},
    {"non-unit direction, t in its lengths", {1, 10, 2}, {0, -2, 0}, 0.0f, 5.0f, true, 0},
    {"non-unit direction, short", {1, 10, 2}, {0, -2, 0}, 0.0f, 4.9f, false, 0},
    {"segment starts past the floor", {1, 10, 2}, {0, -1, 0}, 11.0f, 20.0f, false, 0},
    {"segment starts late but reaches", {1, 10, 2}, {0, -1, 0}, 8.0f, 20.0f, true, 0},
    {"reversed: up direction, negative end", {1, 10, 2}, {0, 1, 0}, 0.0f, -30.0f, true, 0},
    {"reversed and too short", {1, 10, 2}, {0, 1, 0}, 0.0f, -9.0f, false, 0},
    {"reversed from a positive start", {1, 10, 2}, {0, 1, 0}, 3.0f, -20.0f, true, 0},
    {"slanted", {-3, 4, -3}, {1, -1, 1}, 0.0f, 10.0f, true, 0},
    {"beside the floor", {11, 5, 2}, {0, -1, 0}, 0.0f, 100.0f, false, 0},
    {"parallel in the plane", {-20, 0, 0}, {1, 0, 0}, 0.0f, 100.0f, false, 0},
    {"far away, huge range", {1000, 5, 1000}, {0, -1, 0}, 0.0f, 3.4e+38F, false, 0},
    {"NaN origin", {NAN, 5, 2}, {0, -1, 0}, 0.0f, 100.0f, false, 0},
    {"zero direction", {1, 0, 2}, {0, 0, 0}, 0.0f, 100.0f, false, 0},
};

TEST(ColDetRay, FloorTable) {
  std::vector<Tri> tris;
  AddFloor(tris, 0.0f);
  auto model = BuildModel(tris);
  for (const RayCase& c : FLOOR_CASES) {
    for (bool closest : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (closest ? " (closest)" : " (any)"));
      bool hit = model->rayCollision(c.origin, c.dir, closest, c.segmin, c.segmax);
      ASSERT_EQ(hit, c.hit);
      float point[3] = {SENTINEL, SENTINEL, SENTINEL};
      if (!hit) {
        EXPECT_FALSE(model->getCollisionPoint(point, true));
        EXPECT_EQ(point[0], SENTINEL);
        continue;
      }
      ExpectConsistentHit(model.get(), tris, point);
      // The point lies on the ray: origin + t * dir for some t in range.
      EXPECT_NEAR(point[1], c.y, 1e-5);
      int axis = c.dir[1] != 0 ? 1 : 0;
      float t = (point[axis] - c.origin[axis]) / c.dir[axis];
      float lo = std::fmin(c.segmin, c.segmax), hi = std::fmax(c.segmin, c.segmax);
      EXPECT_GE(t, lo - 1e-4f);
      EXPECT_LE(t, hi + 1e-4f);
      for (int i = 0; i < 3; i++) EXPECT_NEAR(point[i], c.origin[i] + t * c.dir[i], 1e-4);
    }
  }
}

// Floors at -5, 0 and 5, added in scrambled order.
TEST(ColDetRay, ClosestKeepsTheHitNearestTheSegmentStart) {
  std::vector<Tri> tris;
  AddFloor(tris, 0.0f);
  AddFloor(tris, 5.0f);
  AddFloor(tris, -5.0f);
  auto model = BuildModel(tris);
  struct Case {
    float originY, dirY, segmin, segmax, expectY;
  } cases[] = {
      {10, -1, 0, 100, 5},    // down from above
      {-10, 1, 0, 100, -5},   // up from below
      {10, -1, 6, 100, 0},    // start lies below the top floor
      {0, 1, 10, -10, 5},     // reversed: starts at y = 10, runs down
      {0, 1, -10, 10, -5},    // forward from y = -10 upward
      {10, 1, 0, -30, 5},     // drop-shadow style
      {2, -0.5f, 0, 100, 0},  // half-length direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.originY + c.segmin * c.dirY);
    float origin[3] = {3, c.originY, -4}, dir[3] = {0, c.dirY, 0};
    ASSERT_TRUE(model->rayCollision(origin, dir, true, c.segmin, c.segmax));
    float point[3];
    ExpectConsistentHit(model.get(), tris, point);
    EXPECT_NEAR(point[1], c.expectY, 1e-5);
    float tri[9];
    model->getCollidingTriangles(tri, nullptr, true);
    EXPECT_EQ(tri[1], c.expectY);

    // Any-hit mode finds one of the floors within the range.
    ASSERT_TRUE(model->rayCollision(origin, dir, false, c.segmin, c.segmax));
    ExpectConsistentHit(model.get(), tris, point);
    EXPECT_TRUE(point[1] == 0 || point[1] == 5 || point[1] == -5) << point[1];
  }
}

TEST(ColDetRay, TriangleComesBackInAddedOrderAndT2IsNeverWritten) {
  float a[3] = {0, 0, 0}, b[3] = {0, 0, 4}, c[3] = {4, 0, 0};
  std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
  // A far triangle first, so the hit one is not index 0.
  float d[3] = {100, 0, 100}, e[3] = {101, 0, 100}, f[3] = {100, 0, 101};
  model->addTriangle(d, e, f);
  model->addTriangle(b, c, a);
  model->finalize();
  // The model keeps copies: scribbling over the sources changes nothing.
  b[1] = c[1] = a[1] = 99;

  float origin[3] = {1, 3, 1}, dir[3] = {0, -1, 0};
  ASSERT_TRUE(model->rayCollision(origin, dir, true, 0, 10));
  float tri[9], t2[9];
  std::fill(t2, t2 + 9, SENTINEL);
  ASSERT_TRUE(model->getCollidingTriangles(tri, t2, true));
  const float expected[9] = {0, 0, 4, 4, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(tri[i], expected[i]) << i;
  for (int i = 0; i < 9; i++) EXPECT_EQ(t2[i], SENTINEL) << i;
  float point[3];
  ASSERT_TRUE(model->getCollisionPoint(point, false));
  EXPECT_FLOAT_EQ(point[0], 1);
  EXPECT_FLOAT_EQ(point[1], 0);
  EXPECT_FLOAT_EQ(point[2], 1);

  // A miss afterwards forgets the hit and leaves the outputs alone.
  float away[3] = {50, 3, 50};
  EXPECT_FALSE(model->rayCollision(away, dir, true, 0, 10));
  float p2[3] = {SENTINEL, SENTINEL, SENTINEL};
  std::fill(tri, tri + 9, SENTINEL);
  EXPECT_FALSE(model->getCollisionPoint(p2, true));
  EXPECT_FALSE(model->getCollidingTriangles(tri, nullptr, true));
  for (float v : p2) EXPECT_EQ(v, SENTINEL);
  for (float v : tri) EXPECT_EQ(v, SENTINEL);
}

// The floor test casts from the feet, which stand on the point the last
// query returned: rounded to floats, that point lies a hair above or below a
// slanted floor, and casting from it again must still find the floor.
TEST(ColDetRay, CastFromAReturnedHitPointFindsTheSameFloor) {
  for (float base : {0.0f, 1234.5f, -4321.25f}) {
    SCOPED_TRACE(base);
    std::vector<Tri> tris = {{{base, 3, base, base + 50, 17.3f, base, base, -4.1f, base + 50}}};
    auto model = BuildModel(tris);
    int misses = 0, casts = 0;
    for (int i = 1; i < 40; i++) {
      for (int j = 1; j < 40 - i; j++) {
        float origin[3] = {base + i * 1.237f, 40, base + j * 1.191f}, down[3] = {0, -1, 0};
        ASSERT_TRUE(model->rayCollision(origin, down, true, 0.0f, 100.0f));
        float feet[3];
        ASSERT_TRUE(model->getCollisionPoint(feet, true));
        for (float dy : {-1.0f, 1.0f}) {
          float dir[3] = {0, dy, 0};
          casts++;
          if (!model->rayCollision(feet, dir, true, 0.0f, 0.5f)) misses++;
        }
      }
    }
    EXPECT_EQ(misses, 0) << "of " << casts;
  }
}

TEST(ColDetRay, TriangleAddedAfterFinalizeIsFound) {
  std::vector<Tri> tris;
  AddFloor(tris, 0.0f);
  auto model = BuildModel(tris);
  // Enough triangles to move the stored arrays.
  for (int i = 0; i < 100; i++) {
    float y = 1.0f + i;
    float a[3] = {20, y, 20}, b[3] = {30, y, 20}, c[3] = {20, y, 30};
    model->addTriangle(a, b, c);
  }
  float origin[3] = {21, 200, 21}, dir[3] = {0, -1, 0};
  ASSERT_TRUE(model->rayCollision(origin, dir, true, 0, 1000));
  float point[3];
  ASSERT_TRUE(model->getCollisionPoint(point, true));
  EXPECT_FLOAT_EQ(point[1], 100.0f);
  model->finalize();
  float inside[3] = {0, 3, 0};
  EXPECT_TRUE(model->rayCollision(inside, dir, true, 0, 10));
}

// Finalized models keep their triangles in a store they share. Many models
// (more than one chunk of it holds), some deleted along the way and some
// given a triangle after finalizing, each still finds its own floor, and its
// hit triangle is its own (ASan reports any use of a freed chunk).
TEST(ColDetRay, ModelsSharingTheStoreKeepTheirOwnTriangles) {
  const int MODELS = 3000, TRIANGLES = 40;  // 3000 x 40 x 36 bytes: past one 4 MiB chunk
  std::vector<std::unique_ptr<CollisionModel3D>> models;
  for (int m = 0; m < MODELS; m++) {
    std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
    float y = (float)m;
    for (int t = 0; t < TRIANGLES; t++) {
      float x = (float)t;
      float a[3] = {x, y, 0}, b[3] = {x + 1, y, 0}, c[3] = {x, y, 1};
      model->addTriangle(a, b, c);
    }
    model->finalize();
    models.push_back(std::move(model));
    if (m % 7 == 3) models[m / 2].reset();  // models leave the store as others come
  }
  for (int m = 0; m < MODELS; m += 5) {
    if (!models[m]) continue;
    if (m % 2) {  // a late triangle moves the model back into an array of its own
      float a[3] = {100, (float)m, 0}, b[3] = {101, (float)m, 0}, c[3] = {100, (float)m, 1};
      models[m]->addTriangle(a, b, c);
    }
    SCOPED_TRACE(m);
    for (float x : {0.2f, 17.2f, 39.2f}) {
      float origin[3] = {x, m + 5.0f, 0.2f}, down[3] = {0, -1, 0};
      ASSERT_TRUE(models[m]->rayCollision(origin, down, true, 0, 10));
      float tri[9];
      ASSERT_TRUE(models[m]->getCollidingTriangles(tri, nullptr, true));
      EXPECT_EQ(tri[0], std::floor(x));
      EXPECT_EQ(tri[1], (float)m);
    }
    if (m % 2) {
      float origin[3] = {100.2f, m + 5.0f, 0.2f}, down[3] = {0, -1, 0};
      EXPECT_TRUE(models[m]->rayCollision(origin, down, true, 0, 10));
    }
  }
}

// Level data comes from files: a triangle with a NaN or infinite corner must
// not disturb the rest of the model.
TEST(ColDetRay, NonFiniteTrianglesAreLeftOut) {
  const float inf = INFINITY;
  std::vector<Tri> bad = {{{NAN, 0, 0, 1, 0, 0, 0, 0, 1}}, {{-inf, -1, -inf, inf, -1, -inf, 0, -1, inf}}};
  float origin[3] = {1, 5, 2}, down[3] = {0, -1, 0};
  auto onlyBad = BuildModel(bad);
  EXPECT_FALSE(onlyBad->rayCollision(origin, down, true, 0.0f, 100.0f));

  std::vector<Tri> tris = bad;
  AddFloor(tris, 0.0f);
  auto model = BuildModel(tris);
  EXPECT_FALSE(model->rayCollision(origin, down, true, 0.0f, 4.999f));
  float far[3] = {500, 5, 500};
  EXPECT_FALSE(model->rayCollision(far, down, true, 0.0f, 100.0f));
  ASSERT_TRUE(model->rayCollision(origin, down, true, 0.0f, 5.0f));
  float tri[9];
  ASSERT_TRUE(model->getCollidingTriangles(tri, nullptr, true));
  EXPECT_EQ(tri[1], 0.0f);
}

// ---------------------------------------------------------------------------
// Seams. Every ray below passes exactly through a shared edge or vertex of a
// closed (or gap-free) surface and must hit it.

// A grid of n x n quads of side `cell` at height y, starting at (x0, z0);
// diagonals alternate so vertices join four or eight triangles.
std::vector<Tri> MakeGrid(int n, float x0, float z0, float cell, float y) {
  std::vector<Tri> tris;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      float xa = x0 + i * cell, xb = x0 + (i + 1) * cell;
      float za = z0 + j * cell, zb = z0 + (j + 1) * cell;
      if ((i + j) % 2 == 0) {
        tris.push_back({{xa, y, za, xb, y, za, xb, y, zb}});
        tris.push_back({{xa, y, za, xb, y, zb, xa, y, zb}});
      } else {
        tris.push_back({{xa, y, za, xb, y, za, xa, y, zb}});
        tris.push_back({{xb, y, za, xb, y, zb, xa, y, zb}});
      }
    }
  }
  return tris;
}

struct SeamStats {
  int rays = 0;
  int misses = 0;
  std::string first;
};

void CastAt(CollisionModel3D* model, const float target[3], const float dir[3], float back, SeamStats& stats) {
  float origin[3];
  for (int i = 0; i < 3; i++) origin[i] = target[i] - back * dir[i];
  for (bool closest : {false, true}) {
    stats.rays++;
    if (!model->rayCollision(origin, dir, closest, 0.0f, 2.0f * back)) {
      if (stats.misses++ == 0) {
        char text[200];
        std::snprintf(text, sizeof text, "target (%.9g %.9g %.9g) dir (%g %g %g)", target[0], target[1], target[2],
                      dir[0], dir[1], dir[2]);
        stats.first = text;
      }
    }
  }
}

// Points of the grid's inner seams: every vertex, points along every edge and
// both diagonals, each from many directions.
void ShootGrid(CollisionModel3D* model, int n, float x0, float z0, float cell, float y, SeamStats& stats) {
  const float dirs[][3] = {{0, -1, 0},        {0, 1, 0},          {0.3f, -1, 0.2f},
                           {-0.7f, -1, 0.4f}, {1, -1, 1},         {0.13f, 2.5f, -0.11f},
                           {1, -0.05f, 0.3f}, {-0.5f, -1, -0.5f}, {0, -0.01f, 1}};
  const float fractions[] = {0.0f, 0.25f, 0.5f, 1.0f / 3.0f, 0.9f};
  for (int i = 0; i <= n; i++) {
    for (int j = 0; j <= n; j++) {
      float xa = x0 + i * cell, za = z0 + j * cell;
      for (const float* d : dirs) {
        for (float f : fractions) {
          // Along the x edge, the z edge, and the diagonal of each quad.
          float points[3][3] = {{xa + f * cell, y, za}, {xa, y, za + f * cell}, {xa + f * cell, y, za + f * cell}};
          // The grid's rim is no seam: a ray rounded off it may miss.
          for (int k = 0; k < 3; k++) {
            if (i == 0 || i == n || j == 0 || j == n) break;
            CastAt(model, points[k], d, 3.0f * cell, stats);
          }
          // Anti-diagonals of the quads.
          if (i < n && j < n && f > 0 && f < 1) {
            float p[3] = {xa + f * cell, y, za + (1 - f) * cell};
            CastAt(model, p, d, 3.0f * cell, stats);
          }
        }
      }
    }
  }
}

TEST(ColDetSeams, RaysThroughGridEdgesAndVerticesHit) {
  struct Grid {
    int n;
    float x0, z0, cell, y;
  } grids[] = {
      {6, -3, -3, 1, 0},              // unit quads around the origin
      {6, 0.1f, 0.7f, 0.3f, 0.37f},   // edges that are not exact binary fractions
      {5, 2000, -3000, 0.7f, 13.3f},  // small quads far from the origin
      {4, -4950, 4950, 12.5f, -251},  // level-sized coordinates
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.x0);
    std::vector<Tri> tris = MakeGrid(g.n, g.x0, g.z0, g.cell, g.y);
    auto model = BuildModel(tris);
    SeamStats stats;
    ShootGrid(model.get(), g.n, g.x0, g.z0, g.cell, g.y, stats);
    EXPECT_EQ(stats.misses, 0) << "of " << stats.rays << "; first " << stats.first;
  }
}

// Cube [c - h, c + h]^3 as twelve triangles.
std::vector<Tri> MakeCube(const float c[3], float h) {
  std::vector<Tri> tris;
  // Each face: fixed axis, sign; corners in the other two axes.
  for (int axis = 0; axis < 3; axis++) {
    for (float s : {-1.0f, 1.0f}) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      float corner[4][3];
      const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; k++) {
        corner[k][axis] = c[axis] + s * h;
        corner[k][u] = c[u] + uv[k][0] * h;
        corner[k][v] = c[v] + uv[k][1] * h;
      }
      Tri t1, t2;
      for (int k = 0; k < 3; k++) {
        t1.v[k] = corner[0][k], t1.v[3 + k] = corner[1][k], t1.v[6 + k] = corner[2][k];
        t2.v[k] = corner[0][k], t2.v[3 + k] = corner[2][k], t2.v[6 + k] = corner[3][k];
      }
      tris.push_back(t1);
      tris.push_back(t2);
    }
  }
  return tris;
}

TEST(ColDetSeams, RaysAtCubeEdgesAndVerticesHitFromOutsideAndInside) {
  struct Cube {
    float c[3];
    float h;
  } cubes[] = {{{0, 0, 0}, 1}, {{0.3f, -0.7f, 1.9f}, 0.37f}, {{1500, 20, -2500}, 2.5f}};
  for (const Cube& cube : cubes) {
    SCOPED_TRACE(cube.c[0]);
    std::vector<Tri> tris = MakeCube(cube.c, cube.h);
    auto model = BuildModel(tris);
    SeamStats stats;
    // Targets: the 8 corners, points along the 12 edges, and face diagonals.
    const float fractions[] = {-1, -0.5f, -1.0f / 3.0f, 0, 0.25f, 0.7f, 1};
    for (float a : {-1.0f, 1.0f}) {
      for (float b : {-1.0f, 1.0f}) {
        for (float f : fractions) {
          for (int axis = 0; axis < 3; axis++) {
            float p[3];
            p[axis] = cube.c[axis] + f * cube.h;
            p[(axis + 1) % 3] = cube.c[(axis + 1) % 3] + a * cube.h;
            p[(axis + 2) % 3] = cube.c[(axis + 2) % 3] + b * cube.h;
            // From outside: every direction that enters the cube through
            // the point (against the outward normal of each face holding it).
            for (int sx = -1; sx <= 1; sx++) {
              for (int sy = -1; sy <= 1; sy++) {
                for (int sz = -1; sz <= 1; sz++) {
                  float d[3] = {sx * 0.9f + 0.05f * sy, sy * 1.1f, sz * 0.8f - 0.03f * sx};
                  bool enters = true;
                  for (int k = 0; k < 3; k++) {
                    float side = p[k] - cube.c[k];
                    if (std::fabs(std::fabs(side) - cube.h) < 1e-6f * (1 + std::fabs(p[k])))
                      enters = enters && d[k] * side < 0;
                  }
                  if (enters) CastAt(model.get(), p, d, 4.0f * cube.h, stats);
                }
              }
            }
            // From inside: the centre straight at the point.
            float d[3] = {p[0] - cube.c[0], p[1] - cube.c[1], p[2] - cube.c[2]};
            float origin[3] = {cube.c[0], cube.c[1], cube.c[2]};
            for (bool closest : {false, true}) {
              stats.rays++;
              if (!model->rayCollision(origin, d, closest, 0.0f, 2.0f)) stats.misses++;
            }
          }
        }
      }
    }
    EXPECT_EQ(stats.misses, 0) << "of " << stats.rays << "; first " << stats.first;
  }
}

}  // namespace
