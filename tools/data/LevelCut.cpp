#include "LevelCut.h"

#include <cmath>

namespace {

const double CELL = LEVEL_CELL_SIZE;

// A triangle clipped by up to four half-planes has at most seven corners.
const int MAX_CORNERS = 12;

// A convex piece of a triangle. Edge k runs from corners[k] to corners[k + 1];
// the crossings of a border with it are computed from the whole segment it
// lies on, lineFrom[k] to lineTo[k], never from its clipped ends.
struct Polygon {
  int count = 0;
  VertexNormal corners[MAX_CORNERS];
  VertexNormal lineFrom[MAX_CORNERS];
  VertexNormal lineTo[MAX_CORNERS];
};

// Points closer to a border than this lie on it: a little above the rounding
// of floats at level-sized coordinates.
float Tolerance(float border) { return 1e-4f + std::fabs(border) * 5e-7f; }

float Coordinate(const VertexNormal& v, int axis) { return axis == 0 ? v.x : v.z; }

int Side(float value, float border) {
  float tolerance = Tolerance(border);
  if (value < border - tolerance) return -1;
  if (value > border + tolerance) return 1;
  return 0;
}

bool ComesFirst(const VertexNormal& a, const VertexNormal& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// The point where the segment crosses the border, the same whichever way
// round the segment is given.
VertexNormal FindCrossing(const VertexNormal& p, const VertexNormal& q, int axis, float border) {
  const VertexNormal& a = ComesFirst(q, p) ? q : p;
  const VertexNormal& b = ComesFirst(q, p) ? p : q;
  double from = Coordinate(a, axis), to = Coordinate(b, axis);
  double t = to != from ? (border - from) / (to - from) : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  const float* fa = &a.x;
  const float* fb = &b.x;
  VertexNormal out;
  float* fo = &out.x;
  for (int k = 0; k < 8; ++k) fo[k] = float(fa[k] + (double(fb[k]) - fa[k]) * t);
  double length = std::sqrt(double(out.nx) * out.nx + double(out.ny) * out.ny + double(out.nz) * out.nz);
  if (length > 0.0) {
    out.nx = float(out.nx / length), out.ny = float(out.ny / length), out.nz = float(out.nz / length);
  } else {
    out.nx = a.nx, out.ny = a.ny, out.nz = a.nz;
  }
  (axis == 0 ? out.x : out.z) = border;
  return out;
}

// Keeps the part of the polygon on one side of the border (points on it
// included), as Sutherland and Hodgman do, with crossings from whole segments.
void ClipPolygon(const Polygon& in, int axis, float border, bool keepAbove, Polygon* out) {
  bool alongBorder[MAX_CORNERS] = {};
  out->count = 0;
  auto emit = [&](const VertexNormal& v, const VertexNormal& from, const VertexNormal& to, bool boundary) {
    if (out->count >= MAX_CORNERS) return;
    out->corners[out->count] = v;
    out->lineFrom[out->count] = from;
    out->lineTo[out->count] = to;
    alongBorder[out->count] = boundary;
    ++out->count;
  };
  for (int k = 0; k < in.count; ++k) {
    const VertexNormal& p = in.corners[k];
    const VertexNormal& q = in.corners[(k + 1) % in.count];
    int sideP = Side(Coordinate(p, axis), border), sideQ = Side(Coordinate(q, axis), border);
    bool insideP = keepAbove ? sideP >= 0 : sideP <= 0;
    bool insideQ = keepAbove ? sideQ >= 0 : sideQ <= 0;
    if (insideP) {
      if (insideQ) {
        emit(p, in.lineFrom[k], in.lineTo[k], false);
      } else if (sideP == 0) {
        emit(p, p, p, true);  // from a point on the border the piece runs along it
      } else {
        emit(p, in.lineFrom[k], in.lineTo[k], false);
        emit(FindCrossing(in.lineFrom[k], in.lineTo[k], axis, border), p, p, true);
      }
    } else if (insideQ && sideQ != 0) {
      emit(FindCrossing(in.lineFrom[k], in.lineTo[k], axis, border), in.lineFrom[k], in.lineTo[k], false);
    }
  }
  // An edge along the border is its own segment.
  for (int k = 0; k < out->count; ++k) {
    if (!alongBorder[k]) continue;
    out->lineFrom[k] = out->corners[k];
    out->lineTo[k] = out->corners[(k + 1) % out->count];
  }
}

double TwiceAreaSquared(const VertexNormal& a, const VertexNormal& b, const VertexNormal& c) {
  double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
  double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
  double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  return cx * cx + cy * cy + cz * cz;
}

bool SamePosition(const VertexNormal& a, const VertexNormal& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Splits a convex piece into triangles, fanning from the corner whose
// thinnest triangle is the widest, so corners on a border add no slivers.
void AddPolygonPieces(const Polygon& polygon, int row, int column, std::vector<CutPiece>* pieces) {
  VertexNormal corners[MAX_CORNERS];
  int n = 0;
  for (int k = 0; k < polygon.count; ++k) {
    if (n > 0 && SamePosition(corners[n - 1], polygon.corners[k])) continue;
    corners[n++] = polygon.corners[k];
  }
  while (n > 1 && SamePosition(corners[n - 1], corners[0])) --n;
  if (n < 3) return;
  int apex = 0;
  double bestThinnest = -1.0;
  for (int a = 0; a < n && n > 3; ++a) {
    double thinnest = INFINITY;
    for (int i = 1; i + 1 < n; ++i)
      thinnest = std::fmin(thinnest, TwiceAreaSquared(corners[a], corners[(a + i) % n], corners[(a + i + 1) % n]));
    if (thinnest > bestThinnest) bestThinnest = thinnest, apex = a;
  }
  for (int i = 1; i + 1 < n; ++i) {
    const VertexNormal& b = corners[(apex + i) % n];
    const VertexNormal& c = corners[(apex + i + 1) % n];
    if (TwiceAreaSquared(corners[apex], b, c) == 0.0) continue;
    pieces->push_back({row, column, {corners[apex], b, c}});
  }
}

// The cells along one axis that a span from low to high reaches: points on a
// border do not reach past it; a span lying on a border (a wall standing on
// it) goes to the cell behind its face, whose normal along the axis is given.
void FindCellRange(float low, float high, float origin, int cells, double normal, int* first, int* last) {
  double cellLow = std::floor((double(low) - origin) / CELL);
  double cellHigh = std::floor((double(high) - origin) / CELL);
  int a = int(std::fmax(-1.0, std::fmin(cellLow, double(cells))));
  int b = int(std::fmax(-1.0, std::fmin(cellHigh, double(cells))));
  if (Side(low, GetCellBorder(origin, a + 1)) >= 0) ++a;
  if (Side(high, GetCellBorder(origin, b)) <= 0) --b;
  if (a > b) {
    a = normal > 0.0 ? a - 1 : a;
    b = a;
  }
  *first = a < 0 ? 0 : (a >= cells ? cells - 1 : a);
  *last = b < 0 ? 0 : (b >= cells ? cells - 1 : b);
}

// The polygon's face normal along x (axis 0) or z (axis 2).
double FaceNormalAlong(const Polygon& polygon, int axis) {
  double sum = 0.0;
  const VertexNormal& a = polygon.corners[0];
  for (int i = 1; i + 1 < polygon.count; ++i) {
    const VertexNormal& b = polygon.corners[i];
    const VertexNormal& c = polygon.corners[i + 1];
    double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    sum += axis == 0 ? uy * vz - uz * vy : ux * vy - uy * vx;
  }
  return sum;
}

void FindSpan(const Polygon& polygon, int axis, float* low, float* high) {
  *low = *high = Coordinate(polygon.corners[0], axis);
  for (int k = 1; k < polygon.count; ++k) {
    float c = Coordinate(polygon.corners[k], axis);
    *low = std::fmin(*low, c);
    *high = std::fmax(*high, c);
  }
}

}  // namespace

float GetCellBorder(float origin, int k) { return float(double(origin) + CELL * k); }

bool FindTriangleCell(const LevelGrid& grid, const VertexNormal triangle[3], int* row, int* column) {
  double ux = double(triangle[1].x) - triangle[0].x, uy = double(triangle[1].y) - triangle[0].y,
         uz = double(triangle[1].z) - triangle[0].z;
  double vx = double(triangle[2].x) - triangle[0].x, vy = double(triangle[2].y) - triangle[0].y,
         vz = double(triangle[2].z) - triangle[0].z;
  float lowX = std::fmin(triangle[0].x, std::fmin(triangle[1].x, triangle[2].x));
  float highX = std::fmax(triangle[0].x, std::fmax(triangle[1].x, triangle[2].x));
  float lowZ = std::fmin(triangle[0].z, std::fmin(triangle[1].z, triangle[2].z));
  float highZ = std::fmax(triangle[0].z, std::fmax(triangle[1].z, triangle[2].z));
  int lastColumn, lastRow;
  FindCellRange(lowX, highX, grid.originX, grid.columns, uy * vz - uz * vy, column, &lastColumn);
  FindCellRange(lowZ, highZ, grid.originZ, grid.rows, ux * vy - uy * vx, row, &lastRow);
  return *column == lastColumn && *row == lastRow;
}

void CutLevelTriangle(const LevelGrid& grid, const VertexNormal triangle[3], std::vector<CutPiece>* pieces) {
  // Most triangles of a level lie inside one cell.
  int row, column;
  if (FindTriangleCell(grid, triangle, &row, &column)) {
    pieces->push_back({row, column, {triangle[0], triangle[1], triangle[2]}});
    return;
  }
  Polygon whole;
  whole.count = 3;
  for (int k = 0; k < 3; ++k) {
    whole.corners[k] = triangle[k];
    whole.lineFrom[k] = triangle[k];
    whole.lineTo[k] = triangle[(k + 1) % 3];
  }
  float lowX, highX;
  FindSpan(whole, 0, &lowX, &highX);
  int firstColumn, lastColumn;
  FindCellRange(lowX, highX, grid.originX, grid.columns, FaceNormalAlong(whole, 0), &firstColumn, &lastColumn);
  Polygon half, strip, quarter, piece;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    ClipPolygon(whole, 0, GetCellBorder(grid.originX, column), true, &half);
    ClipPolygon(half, 0, GetCellBorder(grid.originX, column + 1), false, &strip);
    if (strip.count < 3) continue;
    float low, high;
    FindSpan(strip, 2, &low, &high);
    int stripFirstRow, stripLastRow;
    FindCellRange(low, high, grid.originZ, grid.rows, FaceNormalAlong(strip, 2), &stripFirstRow, &stripLastRow);
    for (int row = stripFirstRow; row <= stripLastRow; ++row) {
      ClipPolygon(strip, 2, GetCellBorder(grid.originZ, row), true, &quarter);
      ClipPolygon(quarter, 2, GetCellBorder(grid.originZ, row + 1), false, &piece);
      AddPolygonPieces(piece, row, column, pieces);
    }
  }
}
