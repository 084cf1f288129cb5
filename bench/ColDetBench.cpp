// Collision queries shaped like the floor test: a vertical segment of about
// ten units against 50 x 50-unit level cells of a few hundred triangles each.
#include <benchmark/benchmark.h>

#include <cmath>

#include "coldet/ColDet.h"

namespace {

const float CELL = 50.0f;
const int QUADS = 12;  // 12 x 12 quads: 288 triangles a cell
const int POSITIONS = 256;

// Rolling ground so the tree has real depth in y as well.
float GroundHeight(float x, float z) { return 3.0f * std::sin(x * 0.13f) + 2.0f * std::cos(z * 0.21f) + 0.05f * x; }

CollisionModel3D* BuildCell(float x0, float z0) {
  CollisionModel3D* model = newCollisionModel3D(false);
  float step = CELL / QUADS;
  for (int i = 0; i < QUADS; i++) {
    for (int j = 0; j < QUADS; j++) {
      float xa = x0 + i * step, xb = xa + step, za = z0 + j * step, zb = za + step;
      float a[3] = {xa, GroundHeight(xa, za), za}, b[3] = {xb, GroundHeight(xb, za), za};
      float c[3] = {xb, GroundHeight(xb, zb), zb}, d[3] = {xa, GroundHeight(xa, zb), zb};
      model->addTriangle(a, b, c);
      model->addTriangle(a, c, d);
    }
  }
  model->finalize();
  return model;
}

// Deterministic spread of positions over one cell.
void MakePositions(float x0, float z0, float positions[POSITIONS][2]) {
  unsigned seed = 12345;
  for (int i = 0; i < POSITIONS; i++) {
    seed = seed * 1103515245u + 12345u;
    positions[i][0] = x0 + (seed >> 8) % 10000 * (CELL / 10000.0f);
    seed = seed * 1103515245u + 12345u;
    positions[i][1] = z0 + (seed >> 8) % 10000 * (CELL / 10000.0f);
  }
}

const float X0 = 1000.0f, Z0 = 2000.0f;  // level-sized coordinates

// A segment of 10 units straight down from a height above the ground: from
// 4 units it hits (feet a little above the floor); from 12 it ends above the
// ground, so Bullet is asked and finds nothing.
void CastOverCell(benchmark::State& state, float height) {
  CollisionModel3D* model = BuildCell(X0, Z0);
  float positions[POSITIONS][2];
  MakePositions(X0, Z0, positions);
  const float down[3] = {0, -1, 0};
  int i = 0, hits = 0;
  for (auto _ : state) {
    const float* p = positions[i++ % POSITIONS];
    float origin[3] = {p[0], GroundHeight(p[0], p[1]) + height, p[1]};
    hits += model->rayCollision(origin, down, true, 0.0f, 10.0f);
  }
  state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  delete model;
}
void BM_ColDetCellHit(benchmark::State& state) { CastOverCell(state, 4.0f); }
BENCHMARK(BM_ColDetCellHit);
void BM_ColDetCellNearMiss(benchmark::State& state) { CastOverCell(state, 12.0f); }
BENCHMARK(BM_ColDetCellNearMiss);

// The segment stands over another cell of the window: the usual case for
// 80 of the 81 cells the floor test asks.
void BM_ColDetCellFarMiss(benchmark::State& state) {
  CollisionModel3D* model = BuildCell(X0, Z0);
  float positions[POSITIONS][2];
  MakePositions(X0 + 2 * CELL, Z0 - CELL, positions);
  const float down[3] = {0, -1, 0};
  int i = 0, hits = 0;
  for (auto _ : state) {
    const float* p = positions[i++ % POSITIONS];
    float origin[3] = {p[0], 60.0f, p[1]};
    hits += model->rayCollision(origin, down, true, 0.0f, 10.0f);
  }
  state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  delete model;
}
BENCHMARK(BM_ColDetCellFarMiss);

// One whole floor test: 9 x 9 cells asked in scan order, the position in
// the middle one, so one cell hits and eighty miss.
void BM_ColDetFloorWindow81(benchmark::State& state) {
  CollisionModel3D* cells[9][9];
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) cells[r][c] = BuildCell(X0 + c * CELL, Z0 + r * CELL);
  float positions[POSITIONS][2];
  MakePositions(X0 + 4 * CELL, Z0 + 4 * CELL, positions);
  const float down[3] = {0, -1, 0};
  int i = 0, hits = 0;
  for (auto _ : state) {
    const float* p = positions[i++ % POSITIONS];
    float origin[3] = {p[0], GroundHeight(p[0], p[1]) + 4.0f, p[1]};
    for (int r = 0; r < 9; r++)
      for (int c = 0; c < 9; c++) hits += cells[r][c]->rayCollision(origin, down, true, 0.0f, 10.0f);
  }
  state.counters["hits_per_query"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  for (int r = 0; r < 9; r++)
    for (int c = 0; c < 9; c++) delete cells[r][c];
}
BENCHMARK(BM_ColDetFloorWindow81);

}  // namespace
