// The collision layer against a brute-force ray-triangle test on random
// triangle soups: hit or miss, the closest point and the triangle reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "coldet/ColDet.h"

namespace {

struct Tri {
  float v[9];
};

struct BruteHit {
  double t;     // in lengths of the direction
  double edge;  // smallest barycentric weight: near 0 the ray grazes an edge
  int triangle;
};

// Moller-Trumbore in double precision, both faces: where the line meets the
// triangle's plane and how far inside the triangle (edge < 0: outside).
// False for lines parallel to the plane.
bool IntersectTriangle(const double o[3], const double d[3], const Tri& tri, double* t, double* edge) {
  double a[3], e1[3], e2[3];
  for (int i = 0; i < 3; i++) {
    a[i] = tri.v[i];
    e1[i] = tri.v[3 + i] - a[i];
    e2[i] = tri.v[6 + i] - a[i];
  }
  double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  if (std::fabs(det) < 1e-12) return false;
  double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
  double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
  double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
  double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
  *t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
  *edge = std::min(std::min(u, v), 1.0 - u - v);
  return true;
}

// Where the line origin + t * direction meets each triangle's plane.
std::vector<BruteHit> FindPlaneHits(const std::vector<Tri>& tris, const float o[3], const float d[3]) {
  double od[3] = {o[0], o[1], o[2]}, dd[3] = {d[0], d[1], d[2]};
  std::vector<BruteHit> hits;
  for (size_t i = 0; i < tris.size(); i++) {
    double t, edge;
    if (IntersectTriangle(od, dd, tris[i], &t, &edge)) hits.push_back({t, edge, static_cast<int>(i)});
  }
  return hits;
}

TEST(ColDetSoup, RandomSegmentsAgreeWithBruteForce) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
  std::uniform_real_distribution<float> offset(-6.0f, 6.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> length(0.2f, 3.0f);
  std::uniform_real_distribution<float> range(0.0f, 40.0f);

  int checked = 0, hits = 0, ambiguous = 0;
  for (int soup = 0; soup < 20; soup++) {
    std::vector<Tri> tris;
    for (int i = 0; i < 80; i++) {
      Tri tri;
      float c[3] = {coordinate(random), coordinate(random), coordinate(random)};
      for (int k = 0; k < 9; k++) tri.v[k] = c[k % 3] + offset(random);
      tris.push_back(tri);
    }
    std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(false));
    for (const Tri& t : tris) model->addTriangle(t.v, t.v + 3, t.v + 6);
    model->finalize();

    for (int ray = 0; ray < 500; ray++) {
      float o[3] = {coordinate(random), coordinate(random), coordinate(random)};
      float d[3] = {unit(random), unit(random), unit(random)};
      float scale = length(random);
      for (float& c : d) c *= scale;
      float segmin = range(random) * 0.1f, segmax = range(random);
      if (ray % 4 == 0) std::swap(segmin, segmax);  // searched backwards
      bool closest = ray % 3 != 0;

      // Segments that graze an edge or end on a triangle may fairly go either
      // way; the rest must agree exactly.
      double lo = std::min(segmin, segmax), hi = std::max(segmin, segmax);
      std::vector<BruteHit> all;
      bool grazing = false;
      for (const BruteHit& h : FindPlaneHits(tris, o, d)) {
        bool inRange = h.t >= lo && h.t <= hi;
        if (inRange && std::fabs(h.edge) < 1e-4) grazing = true;
        if (h.edge >= 0 && (std::fabs(h.t - lo) < 1e-3 || std::fabs(h.t - hi) < 1e-3)) grazing = true;
        if (inRange && h.edge >= 0) all.push_back(h);
      }
      if (grazing) {
        ambiguous++;
        continue;
      }
      checked++;
      bool hit = model->rayCollision(o, d, closest, segmin, segmax);
      ASSERT_EQ(hit, !all.empty()) << "soup " << soup << " ray " << ray;
      if (!hit) continue;
      hits++;

      float point[3], tri[9];
      ASSERT_TRUE(model->getCollisionPoint(point, true));
      ASSERT_TRUE(model->getCollidingTriangles(tri, nullptr, true));
      // The reported triangle is one that the segment meets, with its
      // vertices in the order they were added, and the point lies on it.
      const BruteHit* reported = nullptr;
      for (const BruteHit& h : all)
        if (std::equal(tri, tri + 9, tris[h.triangle].v)) reported = &h;
      ASSERT_NE(reported, nullptr) << "soup " << soup << " ray " << ray;
      for (int k = 0; k < 3; k++) EXPECT_NEAR(point[k], o[k] + reported->t * d[k], 1e-4);

      if (closest) {
        // Nearest to the segment's start, which is segmin even when the
        // search runs backwards.
        auto nearer = [&](const BruteHit& a, const BruteHit& b) {
          return std::fabs(a.t - segmin) < std::fabs(b.t - segmin);
        };
        const BruteHit& best = *std::min_element(all.begin(), all.end(), nearer);
        EXPECT_NEAR(reported->t, best.t, 1e-4) << "soup " << soup << " ray " << ray;
      }
    }
  }
  EXPECT_EQ(checked + ambiguous, 10000);
  EXPECT_LT(ambiguous, 200);
  EXPECT_GT(hits, 1000);  // the soup is dense enough that the test means something
}

}  // namespace
