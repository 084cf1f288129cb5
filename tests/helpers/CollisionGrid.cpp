/*
 * Collects test triangles per grid cell and turns them into the collision models that floor and
 * shadow tests query. A caller starts from EmptyGridCells, adds shapes, then passes the lists to
 * BuildCollisionGrid, which fills the globals LevelModel and LCollision. Heightfields and boxes go
 * through AddFacing, which settles winding and picks the cell, while AddFlatSquare writes straight
 * into the cell it is given. The origin used for adding shapes must equal the one given to
 * BuildCollisionGrid, or triangles land in the wrong cells.
 */
#include "CollisionGrid.h"

#include <cmath>
#include <utility>

#include "coldet/ColDet.h"
#include "world/Level.h"

namespace {

const float CELL = 50.0f;

struct Point {
  float x, y, z;
};

// Files the triangle P, Q, R in the cell that holds its centroid, wound so
// that (Q - P) x (R - P) points along want (or reversed when it does not).
void AddFacing(GridCells* cells, float originX, float originZ, Point p, Point q, Point r, Point want) {
  float e1x = q.x - p.x, e1y = q.y - p.y, e1z = q.z - p.z;
  float e2x = r.x - p.x, e2y = r.y - p.y, e2z = r.z - p.z;
  float nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  // Swapping Q and R negates the normal. With want up, P (0,0,0), Q (10,0,0), R (0,0,10) gives ny
  // = -100, so the two are exchanged.
  if (nx * want.x + ny * want.y + nz * want.z < 0) std::swap(q, r);
  float cx = (p.x + q.x + r.x) / 3.0f, cz = (p.z + q.z + r.z) / 3.0f;
  // The floor matters left of the origin: a plain cast would turn -0.2 into column 0, whereas
  // floor gives -1, which is rejected below.
  int column = (int)std::floor((cx - originX) / CELL);
  int row = (int)std::floor((cz - originZ) / CELL);
  // A triangle whose centroid lies off the grid is dropped silently. The row is tested first, so
  // the column test never indexes a missing row.
  if (row < 0 || column < 0 || row >= (int)cells->size() || column >= (int)(*cells)[row].size()) return;
  (*cells)[row][column].push_back({{p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z}});
}

// The cell borders strictly inside (a, b) along one axis, with a and b.
std::vector<float> CutAtBorders(float a, float b, float origin) {
  std::vector<float> cuts = {a};
  // Adding 1 before the floor gives the first border beyond a, even when a is itself on a border.
  // With origin -50, the span -50 to 50 yields -50, 0, 50, without an empty piece.
  float border = origin + CELL * std::floor((a - origin) / CELL + 1.0f);
  for (; border < b; border += CELL) cuts.push_back(border);
  cuts.push_back(b);
  return cuts;
}

// A rectangle in the plane where axis (0 x, 1 y, 2 z) is fixed at value,
// facing along sign on that axis, cut at the cell borders.
void AddRect(GridCells* cells, float originX, float originZ, int axis, float value, float sign, float a0, float a1,
             float b0, float b1) {
  // The two free axes in order: for x fixed they are z, y; for y, x, z; for z, x, y.
  Point want = {axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
  // Cells divide only x and z, so a y range is never cut; that is why bs is split for horizontal
  // faces alone.
  std::vector<float> as = CutAtBorders(a0, a1, axis == 0 ? originZ : originX);
  std::vector<float> bs = axis == 1 ? CutAtBorders(b0, b1, originZ) : std::vector<float>{b0, b1};
  auto at = [&](float a, float b) -> Point {
    if (axis == 0) return {value, b, a};
    if (axis == 1) return {a, value, b};
    return {a, b, value};
  };
  for (size_t i = 0; i + 1 < as.size(); i++)
    for (size_t j = 0; j + 1 < bs.size(); j++) {
      Point p00 = at(as[i], bs[j]), p10 = at(as[i + 1], bs[j]);
      Point p01 = at(as[i], bs[j + 1]), p11 = at(as[i + 1], bs[j + 1]);
      AddFacing(cells, originX, originZ, p00, p10, p11, want);
      AddFacing(cells, originX, originZ, p00, p11, p01, want);
    }
}

}  // namespace

GridCells EmptyGridCells(int rows, int columns) {
  return GridCells(rows, std::vector<std::vector<GridTriangle>>(columns));
}

void AddFlatSquare(std::vector<GridTriangle>* cell, float x0, float z0, float x1, float z1, float y, bool flipped) {
  GridTriangle a = {{x0, y, z0, x0, y, z1, x1, y, z0}};
  GridTriangle b = {{x1, y, z0, x0, y, z1, x1, y, z1}};
  if (flipped) {
    // Exchanges the second corner (floats 3 to 5) with the third (6 to 8), which reverses the
    // winding.
    for (int i = 0; i < 3; ++i) {
      std::swap(a.v[3 + i], a.v[6 + i]);
      std::swap(b.v[3 + i], b.v[6 + i]);
    }
  }
  cell->push_back(a);
  cell->push_back(b);
}

void BuildCollisionGrid(int rows, int columns, float originX, float originZ, const GridCells& cells) {
  // The old grid is released while LevelModel still holds its own sizes, before they are
  // overwritten.
  ReleaseLevelModel(&LevelModel);
  LevelModel.rows = (uint16_t)rows;
  LevelModel.columns = (uint16_t)columns;
  LevelModel.originX = originX;
  LevelModel.originZ = originZ;
  LCollision = new CollisionModel3D**[rows];
  for (int r = 0; r < rows; ++r) {
    LCollision[r] = new CollisionModel3D*[columns];
    for (int c = 0; c < columns; ++c) {
      // Cells that are empty or absent from the lists still get a model, so each slot of
      // LCollision is assigned.
      CollisionModel3D* model = newCollisionModel3D(false);
      if (r < (int)cells.size() && c < (int)cells[r].size())
        for (const GridTriangle& t : cells[r][c]) model->addTriangle(t.v, t.v + 3, t.v + 6);
      // ColDet builds its search tree here, so this must follow the last addTriangle and precede
      // any collision test.
      model->finalize();
      LCollision[r][c] = model;
    }
  }
}

void AddHeightfield(GridCells* cells, float originX, float originZ, float step,
                    const std::function<float(float x, float z)>& height) {
  int rows = (int)cells->size();
  int columns = rows > 0 ? (int)(*cells)[0].size() : 0;
  // Rounded, because a float quotient just under a whole number would otherwise lose a sample.
  int perCell = (int)std::lround(CELL / step);
  // The extra sample closes the far edge: 2 columns at step 10 need 2 * 5 + 1 = 11.
  int samplesX = columns * perCell + 1, samplesZ = rows * perCell + 1;
  std::vector<float> h((size_t)samplesX * samplesZ);
  for (int j = 0; j < samplesZ; j++)
    for (int i = 0; i < samplesX; i++)
      h[(size_t)j * samplesX + i] = height(originX + step * (float)i, originZ + step * (float)j);
  auto point = [&](int i, int j) -> Point {
    return {originX + step * (float)i, h[(size_t)j * samplesX + i], originZ + step * (float)j};
  };
  const Point up = {0, 1, 0};
  for (int j = 0; j + 1 < samplesZ; j++)
    for (int i = 0; i + 1 < samplesX; i++) {
      Point p00 = point(i, j), p10 = point(i + 1, j), p01 = point(i, j + 1), p11 = point(i + 1, j + 1);
      AddFacing(cells, originX, originZ, p00, p01, p11, up);
      AddFacing(cells, originX, originZ, p00, p11, p10, up);
    }
}

void AddBox(GridCells* cells, float originX, float originZ, float x0, float x1, float y0, float y1, float z0,
            float z1) {
  // The two ranges follow the free-axis order of AddRect, so the x faces take z before y.
  AddRect(cells, originX, originZ, 1, y1, 1, x0, x1, z0, z1);   // top
  AddRect(cells, originX, originZ, 1, y0, -1, x0, x1, z0, z1);  // bottom
  AddRect(cells, originX, originZ, 0, x0, -1, z0, z1, y0, y1);  // west
  AddRect(cells, originX, originZ, 0, x1, 1, z0, z1, y0, y1);   // east
  AddRect(cells, originX, originZ, 2, z0, -1, x0, x1, y0, y1);  // south
  AddRect(cells, originX, originZ, 2, z1, 1, x0, x1, y0, y1);   // north
}
