// What a level the loader accepts can still get wrong, found the way the game
// meets it: with vertical rays through the collision models of its cells.
//
// - Triangles outside their cell: a corner more than CELL_SLACK past the
//   cell's borders. The floor test and the shadows ask only the cells near a
//   point, and the drawing only the cells near the camera.
// - The lattice: a vertical ray every LATTICE_STEP units, aligned with the
//   grid so that rays run along every cell border and through every corner,
//   where cut meshes crack. Each ray walks down through the surfaces it meets.
// - Ground facing down: a surface the player can land on (the first one met
//   from above, or one met below an underside) whose stored winding makes
//   its normal point down. The floor test turns the player upside down there.
// - Cracks: a lattice point (or a point just beside a cell border) where the
//   ray falls through although there is ground at about the same height half
//   a unit to either side. Wider gaps are holes, which levels may have.
// - The start point: the game's own floor test from where the player starts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Check.h"
#include "coldet/ColDet.h"
#include "world/Collision.h"
#include "world/Level.h"

float CheckedStart[3] = {0.0f, 0.0f, 0.0f};

namespace {

const float CELL_SLACK = 1e-3f;  // rounding a cut corner may stray past its border
const int STEPS_PER_CELL = 10;   // lattice points along a cell side
const float LATTICE_STEP = LEVEL_CELL_SIZE / float(STEPS_PER_CELL);
const float FACING_DOWN = -0.01f;                             // a normal's y below this points down
const float CRACK_REACH = 0.5f;                               // a crack is narrower than twice this
const float CRACK_DROP = 1.0f;                                // and drops more than this below the ground beside it
const float BORDER_OFFSETS[] = {-0.1f, -0.01f, 0.01f, 0.1f};  // extra rays across cell borders
const int WALK_DEPTH = 8;                                     // surfaces followed down one ray
// How far above its feet the floor test looks.
const float START_LOOK = 0.75f * 3.5f;

// A surface met by a vertical ray.
struct Hit {
  float y;
  float triangle[9];
};

struct LevelScan {
  const LMF* level;
  float minY, maxY;  // of all vertices
  // For each cell (row * columns + column), the other cells whose triangles
  // reach into it: a ray there asks them too, as the floor test would.
  std::vector<std::vector<int>> reach;
  std::vector<bool> filled;  // the cell, or a cell reaching into it, has triangles
};

float CellX(const LMF* level, int column) { return level->originX + float(LEVEL_CELL_SIZE * column); }
float CellZ(const LMF* level, int row) { return level->originZ + float(LEVEL_CELL_SIZE * row); }

// The span of cells along one axis whose closed ranges hold coordinate rel
// (units past the origin), clipped to count cells; empty (first > last) when
// none does.
void FindCellsAt(float rel, int count, int* first, int* last) {
  float cell = rel / LEVEL_CELL_SIZE;
  if (!(cell > -2.0f)) cell = -2.0f;  // NaN too
  if (cell > count + 1.0f) cell = count + 1.0f;
  *first = std::max(0, int(std::floor(cell - 1e-4f)));
  *last = std::min(count - 1, int(std::floor(cell + 1e-4f)));
}

// The nearest surface below (x, fromY, z) within length.
bool CastDown(const LevelScan* scan, float x, float z, float fromY, float length, Hit* hit) {
  const LMF* level = scan->level;
  int c0, c1, r0, r1;
  FindCellsAt(x - level->originX, level->columns, &c0, &c1);
  FindCellsAt(z - level->originZ, level->rows, &r0, &r1);
  int asked[64];
  int askedCount = 0;
  bool found = false;
  const float origin[3] = {x, fromY, z}, down[3] = {0.0f, -1.0f, 0.0f};
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const int home = r * level->columns + c;
      if (!scan->filled[home]) continue;
      for (size_t k = 0; k <= scan->reach[home].size(); ++k) {
        const int cell = k == 0 ? home : scan->reach[home][k - 1];
        if (std::find(asked, asked + askedCount, cell) != asked + askedCount) continue;
        if (askedCount < 64) asked[askedCount++] = cell;
        CollisionModel3D* model = LCollision[cell / level->columns][cell % level->columns];
        if (!model->rayCollision(origin, down, true, 0.0f, length)) continue;
        float point[3];
        model->getCollisionPoint(point, true);
        if (found && point[1] <= hit->y) continue;
        found = true;
        hit->y = point[1];
        model->getCollidingTriangles(hit->triangle, nullptr, true);
      }
    }
  }
  return found;
}

// The highest surface at (x, z); NaN when there is none.
float FindTop(const LevelScan* scan, float x, float z) {
  Hit hit;
  if (!CastDown(scan, x, z, scan->maxY + 10.0f, scan->maxY - scan->minY + 20.0f, &hit)) return NAN;
  return hit.y;
}

bool FacesDown(const float triangle[9]) {
  Vector3D normal;
  return FindTriangleNormal(triangle, &normal) && normal.y < FACING_DOWN;
}

void MeasureLevel(LevelScan* scan) {
  const LMF* level = scan->level;
  bool any = false;
  scan->minY = scan->maxY = 0.0f;
  for (int l = 0; l < level->layerCount; ++l)
    for (int r = 0; r < level->rows; ++r)
      for (int c = 0; c < level->columns; ++c) {
        const LCellMesh& mesh = level->cells[l][r][c];
        for (int i = 0; i < mesh.indexCount; ++i) {
          float y = mesh.vertices[mesh.indices[i]].y;
          scan->minY = any ? std::min(scan->minY, y) : y;
          scan->maxY = any ? std::max(scan->maxY, y) : y;
          any = true;
        }
      }
}

// Faults each triangle with a corner outside its cell, and notes which cells
// its outside part reaches into.
void CheckTrianglesInCells(CheckReport* report, LevelScan* scan) {
  const LMF* level = scan->level;
  const int cells = level->rows * level->columns;
  scan->reach.assign(cells, {});
  scan->filled.assign(cells, false);
  FaultGroup group{"triangles outside their cells"};
  for (int r = 0; r < level->rows; ++r) {
    for (int c = 0; c < level->columns; ++c) {
      const float x0 = CellX(level, c), x1 = CellX(level, c + 1), z0 = CellZ(level, r), z1 = CellZ(level, r + 1);
      for (int l = 0; l < level->layerCount; ++l) {
        const LCellMesh& mesh = level->cells[l][r][c];
        if (mesh.indexCount > 0) scan->filled[r * level->columns + c] = true;
        for (int t = 0; t + 2 < mesh.indexCount; t += 3) {
          float lowX = INFINITY, highX = -INFINITY, lowZ = INFINITY, highZ = -INFINITY;
          int outside = -1;
          for (int k = 0; k < 3; ++k) {
            const VertexColour& v = mesh.vertices[mesh.indices[t + k]];
            lowX = std::min(lowX, v.x), highX = std::max(highX, v.x);
            lowZ = std::min(lowZ, v.z), highZ = std::max(highZ, v.z);
            const bool inside =
                v.x >= x0 - CELL_SLACK && v.x <= x1 + CELL_SLACK && v.z >= z0 - CELL_SLACK && v.z <= z1 + CELL_SLACK;
            if (!inside && outside < 0) outside = k;
          }
          if (outside < 0) continue;
          const VertexColour& corner = mesh.vertices[mesh.indices[t + outside]];
          if (CountGroupFault(report, &group)) {
            ReportFault(report,
                        "cell row %d, column %d, layer %d: triangle %d reaches x %g, z %g, outside its cell "
                        "(x %g to %g, z %g to %g). The floor test, the shadows and the drawing ask only the cells "
                        "near a point, so they may miss the part outside: cut triangles at the 50-unit cell borders.",
                        r, c, l, t / 3, corner.x, corner.z, x0, x1, z0, z1);
          }
          // The cells the outside part lies over, as far as the floor test
          // looks from them (four cells each way).
          int ca, cb, ra, rb, unused;
          FindCellsAt(lowX - level->originX, level->columns, &ca, &unused);
          FindCellsAt(highX - level->originX, level->columns, &unused, &cb);
          FindCellsAt(lowZ - level->originZ, level->rows, &ra, &unused);
          FindCellsAt(highZ - level->originZ, level->rows, &unused, &rb);
          ca = std::max(ca, c - 4), cb = std::min(cb, c + 4), ra = std::max(ra, r - 4), rb = std::min(rb, r + 4);
          const int self = r * level->columns + c;
          for (int r2 = ra; r2 <= rb; ++r2) {
            for (int c2 = ca; c2 <= cb; ++c2) {
              std::vector<int>& into = scan->reach[r2 * level->columns + c2];
              if (r2 * level->columns + c2 != self && std::find(into.begin(), into.end(), self) == into.end()) {
                into.push_back(self);
              }
            }
          }
        }
      }
    }
  }
  EndFaultGroup(report, &group);
  for (int cell = 0; cell < cells; ++cell) {
    if (!scan->reach[cell].empty()) scan->filled[cell] = true;
  }
}

// A lattice point where a surface the player can land on faces down.
struct DownPoint {
  int i, j;  // lattice point
  float x, z;
  Hit hit;
};

// The surfaces down one lattice ray: the top one's height (NaN when none);
// the first surface there a player could land on that faces down goes to down.
float WalkRay(const LevelScan* scan, int i, int j, float x, float z, std::vector<DownPoint>* down) {
  float fromY = scan->maxY + 10.0f;
  float top = NAN;
  bool openAbove = true;  // the sky, or an underside just above
  for (int k = 0; k < WALK_DEPTH; ++k) {
    const float length = fromY - (scan->minY - 10.0f);
    Hit hit;
    if (length <= 0.0f || !CastDown(scan, x, z, fromY, length, &hit)) break;
    if (k == 0) top = hit.y;
    const bool facesDown = FacesDown(hit.triangle);
    if (facesDown && openAbove) {
      down->push_back({i, j, x, z, hit});
      break;
    }
    openAbove = facesDown;
    fromY = hit.y - 0.01f;
  }
  return top;
}

// Groups lattice points that touch (eight neighbours) into regions, each
// listed in the points' order, the regions in the order of their first point.
std::vector<std::vector<int>> GroupLatticePoints(const std::vector<std::pair<int, int>>& points) {
  std::vector<int> parent(points.size());
  auto root = [&parent](int k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
  };
  std::map<std::pair<int, int>, int> byPoint;
  for (size_t k = 0; k < points.size(); ++k) {
    parent[k] = int(k);
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        auto it = byPoint.find({points[k].first + di, points[k].second + dj});
        if (it != byPoint.end()) parent[root(it->second)] = root(int(k));
      }
    }
    byPoint.emplace(points[k], int(k));
  }
  std::map<int, int> regionOfRoot;
  std::vector<std::vector<int>> regions;
  for (size_t k = 0; k < points.size(); ++k) {
    auto it = regionOfRoot.emplace(root(int(k)), int(regions.size())).first;
    if (it->second == int(regions.size())) regions.emplace_back();
    regions[it->second].push_back(int(k));
  }
  return regions;
}

// The cell that holds most of a triangle, by its centre, clipped to the grid.
void FindTriangleCell(const LMF* level, const float* t, int* row, int* column) {
  const float x = (t[0] + t[3] + t[6]) / 3.0f, z = (t[2] + t[5] + t[8]) / 3.0f;
  int last;
  FindCellsAt(x - level->originX, level->columns, column, &last);
  FindCellsAt(z - level->originZ, level->rows, row, &last);
}

void ReportDownRegions(CheckReport* report, const LMF* level, const std::vector<DownPoint>& down) {
  std::vector<std::pair<int, int>> points;
  for (const DownPoint& p : down) points.push_back({p.i, p.j});
  FaultGroup group{"regions of ground facing down"};
  for (const std::vector<int>& region : GroupLatticePoints(points)) {
    if (!CountGroupFault(report, &group)) continue;
    std::map<std::vector<float>, bool> triangles;
    float lowX = INFINITY, highX = -INFINITY, lowZ = INFINITY, highZ = -INFINITY;
    for (int k : region) {
      const DownPoint& p = down[k];
      triangles.emplace(std::vector<float>(p.hit.triangle, p.hit.triangle + 9), true);
      lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
      lowZ = std::min(lowZ, p.z), highZ = std::max(highZ, p.z);
    }
    const float* t = down[region[0]].hit.triangle;
    int row, column;
    FindTriangleCell(level, t, &row, &column);
    char where[96];
    if (region.size() == 1) {
      std::snprintf(where, sizeof where, "x %g, z %g", lowX, lowZ);
    } else {
      std::snprintf(where, sizeof where, "x %g to %g, z %g to %g", lowX, highX, lowZ, highZ);
    }
    ReportFault(report,
                "ground facing down at %s (y %g): the %zu triangle%s met there wind%s counter-clockwise "
                "seen from above, the first (%g, %g, %g), (%g, %g, %g), (%g, %g, %g) in cell row %d, column %d. The "
                "floor test turns a player standing there upside down: reverse the corner order.",
                where, down[region[0]].hit.y, triangles.size(), triangles.size() == 1 ? "" : "s",
                triangles.size() == 1 ? "s" : "", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], row, column);
  }
  EndFaultGroup(report, &group);
}

// A crack at (x, z): ground level on both sides half a unit away along one
// axis, and the ray at the point itself finds nothing or drops below it.
bool FindCrackAt(const LevelScan* scan, float x, float z, float top, float* sideA, float* sideB) {
  for (int axis = 0; axis < 2; ++axis) {
    const float dx = axis == 0 ? CRACK_REACH : 0.0f, dz = axis == 0 ? 0.0f : CRACK_REACH;
    const float a = FindTop(scan, x - dx, z - dz), b = FindTop(scan, x + dx, z + dz);
    if (std::isnan(a) || std::isnan(b) || std::fabs(a - b) > CRACK_DROP) continue;
    if (std::isnan(top) || top < std::min(a, b) - CRACK_DROP) {
      *sideA = a, *sideB = b;
      return true;
    }
  }
  return false;
}

struct Crack {
  int i, j;  // the lattice point it was found at or beside
  float x, z, top, sideA, sideB;
};

void ReportCracks(CheckReport* report, const std::vector<Crack>& cracks) {
  // Points of one crack lie next to each other on the lattice; each crack is
  // reported once, from its first point, with how far it runs.
  std::vector<std::pair<int, int>> points;
  for (const Crack& crack : cracks) points.push_back({crack.i, crack.j});
  FaultGroup group{"cracks"};
  for (const std::vector<int>& members : GroupLatticePoints(points)) {
    if (!CountGroupFault(report, &group)) continue;
    const Crack& crack = cracks[members[0]];
    const Crack& last = cracks[members.back()];
    char below[64], sides[64], extent[96] = "";
    if (std::isnan(crack.top)) {
      std::snprintf(below, sizeof below, "finds nothing");
    } else {
      std::snprintf(below, sizeof below, "falls through to y %g", crack.top);
    }
    if (std::fabs(crack.sideA - crack.sideB) < 0.01f) {
      std::snprintf(sides, sizeof sides, "y %g", crack.sideA);
    } else {
      std::snprintf(sides, sizeof sides, "y %g and y %g", crack.sideA, crack.sideB);
    }
    if (members.size() > 1) {
      std::snprintf(extent, sizeof extent, " (found at %zu points, up to x %g, z %g)", members.size(), last.x, last.z);
    }
    ReportFault(report,
                "crack in the ground at x %g, z %g%s: there is ground at %s half a unit to either side, but "
                "a ray straight down %s. Triangles that meet must share their corners exactly, across cell borders "
                "and layers too.",
                crack.x, crack.z, extent, sides, below);
  }
  EndFaultGroup(report, &group);
}

// Walks the lattice: faces down on the way, then cracks where a point lies
// notably below a neighbour, and beside every cell border.
void CheckLattice(CheckReport* report, const LevelScan* scan) {
  const LMF* level = scan->level;
  const int across = level->columns * STEPS_PER_CELL + 1, along = level->rows * STEPS_PER_CELL + 1;
  std::vector<float> top(size_t(across) * along, NAN);
  std::vector<DownPoint> down;
  for (int j = 0; j < along; ++j) {
    for (int i = 0; i < across; ++i) {
      const float x = level->originX + LATTICE_STEP * i, z = level->originZ + LATTICE_STEP * j;
      top[size_t(j) * across + i] = WalkRay(scan, i, j, x, z, &down);
    }
  }
  ReportDownRegions(report, level, down);

  std::vector<Crack> cracks;
  auto at = [&](int i, int j) { return top[size_t(j) * across + i]; };
  for (int j = 0; j < along; ++j) {
    for (int i = 0; i < across; ++i) {
      const float x = level->originX + LATTICE_STEP * i, z = level->originZ + LATTICE_STEP * j;
      const float here = at(i, j);
      bool lower = false;
      const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& step : steps) {
        const int ni = i + step[0], nj = j + step[1];
        if (ni < 0 || nj < 0 || ni >= across || nj >= along || std::isnan(at(ni, nj))) continue;
        lower |= std::isnan(here) || here < at(ni, nj) - CRACK_DROP;
      }
      Crack crack{i, j, x, z, here, NAN, NAN};
      if (lower && FindCrackAt(scan, x, z, here, &crack.sideA, &crack.sideB)) cracks.push_back(crack);
      // Just beside an inner cell border, where cut meshes part.
      if (std::isnan(here)) continue;
      const bool columnBorder = i % STEPS_PER_CELL == 0 && i > 0 && i < across - 1;
      const bool rowBorder = j % STEPS_PER_CELL == 0 && j > 0 && j < along - 1;
      for (float offset : BORDER_OFFSETS) {
        for (int axis = 0; axis < 2; ++axis) {
          if (!(axis == 0 ? columnBorder : rowBorder)) continue;
          const float sx = axis == 0 ? x + offset : x, sz = axis == 0 ? z : z + offset;
          const float beside = FindTop(scan, sx, sz);
          Crack near{i, j, sx, sz, beside, NAN, NAN};
          if ((std::isnan(beside) || beside < here - CRACK_DROP) &&
              FindCrackAt(scan, sx, sz, beside, &near.sideA, &near.sideB)) {
            cracks.push_back(near);
          }
        }
      }
    }
  }
  ReportCracks(report, cracks);
}

// The player starts at the start point (CheckedStart) and falls from there
// onto whatever the game's floor test finds below.
void CheckStartPoint(CheckReport* report, const LevelScan* scan) {
  const LMF* level = scan->level;
  const float startX = CheckedStart[0], startY = CheckedStart[1], startZ = CheckedStart[2];
  const float x1 = CellX(level, level->columns), z1 = CellZ(level, level->rows);
  if (!(startX >= level->originX && startX <= x1 && startZ >= level->originZ && startZ <= z1)) {
    ReportFault(report,
                "the start point (x %g, z %g) lies outside the level's grid (x %g to %g, z %g to %g), so the "
                "player starts with no ground under it and falls out of the level",
                startX, startZ, level->originX, x1, level->originZ, z1);
    return;
  }
  float x = startX, y = startY + START_LOOK, z = startZ;
  if (ObjectFloorCollision(&x, &y, &z, 0.0f, -(startY + START_LOOK - scan->minY + 10.0f), 0.0f)) return;
  const float above = FindTop(scan, startX, startZ);
  char hint[128] = "";
  if (!std::isnan(above)) {
    std::snprintf(hint, sizeof hint, " (the ground there is at y %g, above the player, who starts under it)", above);
  }
  ReportFault(report,
              "no ground under the start point (x %g, z %g)%s: the player starts at y %g and falls out of the "
              "level, over and over",
              startX, startZ, hint, startY);
}

// One way of reading a block's counts: as written, or 65,536 times k more.
struct BlockReading {
  size_t end;     // where the block ends
  long vertices;  // counts as meant
  long indices;
  bool wrapped;
};

// The readings of the block at pos that fit the file, the counts as written
// first. Writing more than 65,535 vertices or indices through a 16-bit count
// keeps only the low 16 bits, while the vertices and indices are all there.
std::vector<BlockReading> FindBlockReadings(const std::vector<uint8_t>& bytes, size_t pos, bool wrappedToo) {
  std::vector<BlockReading> readings;
  auto u16 = [&](size_t at) { return long(bytes[at] | bytes[at + 1] << 8); };
  if (pos + 2 > bytes.size()) return readings;
  const long writtenVertices = u16(pos);
  for (int kv = 0; kv < (wrappedToo ? 4 : 1); ++kv) {
    const long vertices = writtenVertices + 65536L * kv;
    const size_t indexCountAt = pos + 2 + 32 * size_t(vertices);
    if (indexCountAt + 2 > bytes.size()) break;
    const long writtenIndices = u16(indexCountAt);
    for (int ki = 0; ki < (wrappedToo ? 4 : 1); ++ki) {
      const long indices = writtenIndices + 65536L * ki;
      const size_t end = indexCountAt + 2 + 2 * size_t(indices);
      if (end > bytes.size()) break;
      if (indices % 3 != 0) continue;
      bool inRange = true;
      for (long i = 0; kv == 0 && inRange && i < indices; ++i) inRange = u16(indexCountAt + 2 + 2 * i) < vertices;
      if (inRange) readings.push_back({end, vertices, indices, kv > 0 || ki > 0});
    }
  }
  return readings;
}

// Reads blocks counts-first so that the last block ends exactly where the
// file does, trying each block's readings in order and going back when a
// later block cannot be read. Fills readings and returns true on success.
bool ReadBlocksToEnd(const std::vector<uint8_t>& bytes, size_t start, long blocks, bool wrappedToo,
                     std::vector<BlockReading>* readings) {
  std::vector<std::vector<BlockReading>> choices;  // per block read so far
  std::vector<size_t> chosen;
  long budget = 100000;  // readings tried; a hostile file may not take forever
  size_t pos = start;
  readings->clear();
  while (budget-- > 0) {
    if (long(chosen.size()) == blocks) {
      if (pos == bytes.size()) {
        for (size_t b = 0; b < chosen.size(); ++b) readings->push_back(choices[b][chosen[b]]);
        return true;
      }
    } else {
      choices.push_back(FindBlockReadings(bytes, pos, wrappedToo));
      chosen.push_back(0);
      if (!choices.back().empty()) {
        pos = choices.back()[0].end;
        continue;
      }
    }
    // Back to the latest block with a reading left to try.
    while (!chosen.empty() && (choices.back().empty() || chosen.back() + 1 >= choices.back().size())) {
      choices.pop_back();
      chosen.pop_back();
    }
    if (chosen.empty()) return false;
    chosen.back()++;
    pos = choices.back()[chosen.back()].end;
  }
  return false;
}

}  // namespace

bool ExplainWrappedCounts(CheckReport* report, const std::vector<uint8_t>& bytes, bool level) {
  size_t start = 0;
  long blocks = 1;
  int layers = 1, columns = 1;
  if (level) {
    if (bytes.size() < 14) return false;
    layers = bytes[0];
    columns = bytes[1] | bytes[2] << 8;
    const int rows = bytes[3] | bytes[4] << 8;
    blocks = long(layers) * columns * rows;
    start = 14 + size_t(layers);
  }
  std::vector<BlockReading> readings;
  if (!ReadBlocksToEnd(bytes, start, blocks, true, &readings)) return false;
  FaultGroup group{"blocks over the limit"};
  for (size_t block = 0; block < readings.size(); ++block) {
    const BlockReading& reading = readings[block];
    if (!reading.wrapped || !CountGroupFault(report, &group)) continue;
    char where[96] = "the model";
    if (level) {
      const long cell = long(block) / layers;
      std::snprintf(where, sizeof where, "cell row %ld, column %ld, layer %ld", cell / columns, cell % columns,
                    long(block) % layers);
    }
    ReportFault(report,
                "%s holds %ld vertices and %ld indices, but a count holds at most 65,535: the file was "
                "written with its counts cut short. %s",
                where, reading.vertices, reading.indices,
                level ? "Move part of that cell's triangles to another layer with the same texture number."
                      : "Split the model or make it simpler.");
  }
  EndFaultGroup(report, &group);
  return group.count > 0;
}

size_t FindUnreadTail(const std::vector<uint8_t>& bytes, bool level) {
  size_t pos = 0;
  long blocks = 1;
  if (level) {
    if (bytes.size() < 14) return 0;
    blocks = long(bytes[0]) * (bytes[1] | bytes[2] << 8) * (bytes[3] | bytes[4] << 8);
    pos = 14 + size_t(bytes[0]);
  }
  for (long b = 0; b < blocks; ++b) {
    std::vector<BlockReading> readings = FindBlockReadings(bytes, pos, false);
    if (readings.empty()) return 0;
    pos = readings[0].end;
  }
  return bytes.size() - pos;
}

void CheckLevelGeometry(CheckReport* report) {
  LevelScan scan;
  scan.level = &LevelModel;
  if (LevelModel.rows == 0 || LevelModel.columns == 0) {
    ReportFault(report, "the level has no cells, so there is no ground anywhere");
    return;
  }
  MeasureLevel(&scan);
  CheckTrianglesInCells(report, &scan);
  CheckLattice(report, &scan);
  CheckStartPoint(report, &scan);
}
