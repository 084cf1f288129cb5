// Cutting level triangles at the 50-unit cell borders: pieces stay in their
// cells, cover the triangle exactly, keep its facing, the pieces on the two
// sides of a border meet at the very same corners, and two triangles that
// share an edge get bit for bit the same new corners on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "LevelCut.h"

namespace {

const LevelGrid GRID = {-200.0f, -150.0f, 10, 8};

VertexNormal Corner(float x, float y, float z) { return VertexNormal{x, y, z, 0, 1, 0, x / 50, z / 50}; }

struct Vec {
  double x, y, z;
};
Vec Product(const VertexNormal& a, const VertexNormal& b, const VertexNormal& c) {
  double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}
double Length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::vector<CutPiece> Cut(const VertexNormal& a, const VertexNormal& b, const VertexNormal& c) {
  VertexNormal triangle[3] = {a, b, c};
  std::vector<CutPiece> pieces;
  CutLevelTriangle(GRID, triangle, &pieces);
  return pieces;
}

// Corners of pieces that lie on the segment p-q (within a hair), as exact bits.
std::set<std::tuple<uint32_t, uint32_t, uint32_t>> CornersOnSegment(const std::vector<CutPiece>& pieces,
                                                                    const VertexNormal& p, const VertexNormal& q) {
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> found;
  Vec d = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
  double length = Length(d);
  for (const CutPiece& piece : pieces) {
    for (const VertexNormal& v : piece.corners) {
      Vec w = {double(v.x) - p.x, double(v.y) - p.y, double(v.z) - p.z};
      Vec cross = {w.y * d.z - w.z * d.y, w.z * d.x - w.x * d.z, w.x * d.y - w.y * d.x};
      if (Length(cross) / length > 1e-3) continue;
      uint32_t bits[3];
      std::memcpy(bits, &v.x, sizeof bits);
      found.insert({bits[0], bits[1], bits[2]});
    }
  }
  return found;
}

// For every border, the corners lying exactly on it seen from the cells on
// its two sides: a piece edge on a border that one side cuts and the other
// does not, or cuts at another point, leaves a crack (or a T-junction) there.
void ExpectBordersMatch(const std::vector<CutPiece>& pieces) {
  using Point = std::tuple<uint32_t, uint32_t, uint32_t>;
  for (int axis = 0; axis < 2; ++axis) {
    int cells = axis == 0 ? GRID.columns : GRID.rows;
    float origin = axis == 0 ? GRID.originX : GRID.originZ;
    for (int k = 1; k < cells; ++k) {
      float border = GetCellBorder(origin, k);
      std::set<Point> before, after;
      for (const CutPiece& piece : pieces) {
        int cell = axis == 0 ? piece.column : piece.row;
        if (cell != k - 1 && cell != k) continue;
        for (const VertexNormal& v : piece.corners) {
          if ((axis == 0 ? v.x : v.z) != border) continue;
          uint32_t bits[3];
          std::memcpy(bits, &v.x, sizeof bits);
          (cell == k ? after : before).insert({bits[0], bits[1], bits[2]});
        }
      }
      EXPECT_EQ(before, after) << "the two sides of border " << k << (axis == 0 ? " along x" : " along z") << " differ";
    }
  }
}

}  // namespace

TEST(LevelCut, SharedEdgeIsCutAtTheSamePointsFromBothSides) {
  // A long edge crossing several borders both ways, at awkward coordinates.
  struct Case {
    VertexNormal p, q, left, right;
  } cases[] = {
      {Corner(-173.3f, 2.1f, -112.7f), Corner(121.9f, -5.3f, 88.1f), Corner(-60.1f, 7.7f, 140.3f),
       Corner(110.2f, 1.9f, -130.4f)},
      {Corner(33.37f, 0.5f, 201.9f), Corner(-111.1f, 40.25f, -51.3f), Corner(90.6f, 3.3f, -20.2f),
       Corner(-190.0f, -4.4f, 170.0f)},
      // Along the border z = 50 within its tolerance: cut along x only, each triangle to its own side.
      {Corner(-199.0f, 0.0f, 50.00005f), Corner(299.0f, 10.0f, 50.00008f), Corner(0.0f, 0.0f, 120.0f),
       Corner(0.0f, 0.0f, -20.0f)},
  };
  for (const Case& c : cases) {
    // The two triangles meet along p-q and list it in opposite directions.
    std::vector<CutPiece> one = Cut(c.p, c.q, c.left), other = Cut(c.q, c.p, c.right);
    auto a = CornersOnSegment(one, c.p, c.q), b = CornersOnSegment(other, c.p, c.q);
    EXPECT_GT(a.size(), 2u) << "the edge was not cut";
    EXPECT_EQ(a, b) << "the two sides of the edge got different corners";
    one.insert(one.end(), other.begin(), other.end());
    ExpectBordersMatch(one);
  }
}

TEST(LevelCut, PiecesCoverTheTriangleInsideTheirCellsFacingItsWay) {
  VertexNormal a = Corner(-187.2f, 3.0f, -140.9f), b = Corner(-20.4f, 12.0f, 180.7f), c = Corner(230.1f, -6.0f, -5.5f);
  std::vector<CutPiece> pieces = Cut(a, b, c);
  Vec whole = Product(a, b, c);
  double area = 0.0;
  std::set<std::pair<int, int>> cells;
  for (const CutPiece& piece : pieces) {
    Vec n = Product(piece.corners[0], piece.corners[1], piece.corners[2]);
    area += Length(n);
    EXPECT_GT(n.x * whole.x + n.y * whole.y + n.z * whole.z, 0.0) << "a piece faces the other way";
    float x0 = GRID.originX + 50.0f * piece.column, z0 = GRID.originZ + 50.0f * piece.row;
    for (const VertexNormal& v : piece.corners) {
      EXPECT_GE(v.x, x0 - 1e-3f);
      EXPECT_LE(v.x, x0 + 50 + 1e-3f);
      EXPECT_GE(v.z, z0 - 1e-3f);
      EXPECT_LE(v.z, z0 + 50 + 1e-3f);
      EXPECT_TRUE(std::isfinite(v.y));
    }
    cells.insert({piece.row, piece.column});
  }
  EXPECT_NEAR(area, Length(whole), Length(whole) * 1e-5);
  ExpectBordersMatch(pieces);
  EXPECT_GT(cells.size(), 20u);
}

TEST(LevelCut, PointsWithinTheToleranceOfABorderAreNotCutOff) {
  // x = 0 is a border (origin -200); one corner is a hair past it.
  std::vector<CutPiece> pieces = Cut(Corner(-30, 0, 10), Corner(0.00005f, 0, 20), Corner(-20, 0, 30));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].column, 3);
  EXPECT_EQ(pieces[0].row, 3);
  // Just past the tolerance it is cut, leaving a sliver in the next cell.
  int inNext = 0;
  for (const CutPiece& piece : Cut(Corner(-30, 0, 10), Corner(0.01f, 0, 20), Corner(-20, 0, 30)))
    inNext += piece.column == 4;
  EXPECT_EQ(inNext, 1);
}

TEST(LevelCut, WallStandingOnABorderGoesToTheCellBehindItsFace) {
  // A wall in the plane x = 50 spanning z 10..40 (one row); the game's product
  // (B - A) x (C - A) points at whoever sees it.
  VertexNormal a = Corner(50, 0, 10), b = Corner(50, 10, 10), c = Corner(50, 0, 40);
  ASSERT_GT(Product(a, b, c).x, 0.0);  // seen from +x: it is the wall of a box west of x = 50
  std::vector<CutPiece> facingEast = Cut(a, b, c), facingWest = Cut(a, c, b);
  ASSERT_EQ(facingEast.size(), 1u);
  ASSERT_EQ(facingWest.size(), 1u);
  EXPECT_EQ(facingEast[0].column, 4);  // x 0..50
  EXPECT_EQ(facingWest[0].column, 5);  // x 50..100
  // Spanning two rows it is cut along z, and still stays behind its face.
  std::vector<CutPiece> tall = Cut(Corner(50, 0, 10), Corner(50, 10, 10), Corner(50, 0, 90));
  ASSERT_GE(tall.size(), 2u);
  for (const CutPiece& piece : tall) EXPECT_EQ(piece.column, 4);
}
