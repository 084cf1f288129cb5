// Loading a large level: 100 x 100 cells, 6 layers, about a million
// triangles, with its collision grid.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/Reader.h"
#include "assets/Writer.h"

namespace {

const int CELLS = 100;
const int LAYERS = 6;
const int QUADS = 3;  // per side of each block: 18 triangles, 16 vertices

// Rolling ground, one sheet per layer stacked 5 units apart.
LevelSource MakeLargeLevel() {
  LevelSource level;
  level.layerCount = LAYERS;
  level.columns = CELLS;
  level.rows = CELLS;
  // 100 cells of 50 units from -2500 reach 2500, so the level is centred on the origin.
  level.originX = -2500.0f;
  level.originZ = -2500.0f;
  for (int l = 0; l < LAYERS; ++l) level.layerTexture[l] = static_cast<uint8_t>(l);
  level.blocks.reserve(CELLS * CELLS * LAYERS);
  // Blocks are appended by row, then column, then layer: row 1, column 0, layer 2 lands at index
  // (1 * 100 + 0) * 6 + 2 = 602.
  for (int r = 0; r < CELLS; ++r) {
    for (int c = 0; c < CELLS; ++c) {
      for (int l = 0; l < LAYERS; ++l) {
        LevelMeshSource block;
        float step = 50.0f / QUADS;
        for (int j = 0; j <= QUADS; ++j) {
          for (int i = 0; i <= QUADS; ++i) {
            float x = level.originX + 50.0f * c + step * i;
            float z = level.originZ + 50.0f * r + step * j;
            // The height depends on level coordinates, not on the cell, so neighbouring blocks
            // meet at their shared edge. The normals stay straight up whatever the slope.
            float y = 5.0f * l + 3.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f);
            block.vertices.push_back(VertexNormal{x, y, z, 0.0f, 1.0f, 0.0f, i / float(QUADS), j / float(QUADS)});
          }
        }
        for (int j = 0; j < QUADS; ++j) {
          for (int i = 0; i < QUADS; ++i) {
            // A vertex row holds four vertices, so the first quad has a = 0, b = 1, d = 4, e = 5
            // and gives triangles 0, 4, 1 and 1, 4, 5, both facing up.
            uint16_t a = static_cast<uint16_t>(j * (QUADS + 1) + i), b = a + 1, d = a + QUADS + 1, e = d + 1;
            block.indices.insert(block.indices.end(), {a, d, b, b, d, e});
          }
        }
        level.blocks.push_back(std::move(block));
      }
    }
  }
  return level;
}

// Resident memory of the process now, in bytes.
double GetResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * sysconf(_SC_PAGESIZE);
}

void BM_LoadLevelModel100x100(benchmark::State& state) {
  std::string path = "/tmp/kelto-bench-level-" + std::to_string(getpid()) + ".lmf";
  size_t triangles = 0, fileBytes = 0;
  {
    // The source and the encoded bytes are destroyed at the end of this scope, before the memory
    // baseline is taken.
    LevelSource source = MakeLargeLevel();
    for (const LevelMeshSource& block : source.blocks) triangles += block.indices.size() / 3;
    std::vector<uint8_t> bytes;
    WriteLevelModel(&bytes, &source);
    fileBytes = bytes.size();
    if (!WriteBytesFile(bytes, path.c_str())) {
      state.SkipWithError("cannot write the level file");
      return;
    }
  }
  double before = GetResidentBytes();
  double held = 0.0;
  for (auto _ : state) {
    LMF level;
    LoadLevelModel(&level, path.c_str());
    // Measuring and releasing stay outside the timed part. The memory must be read before the
    // release, and the value of the last iteration is the one reported.
    state.PauseTiming();
    if (level.rows != CELLS) state.SkipWithError("the level was refused");
    held = GetResidentBytes() - before;
    ReleaseLevelModel(&level);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  // Linux gives ru_maxrss in KiB, so one division by 1024 makes MiB. It is the highest value since
  // the process began, so benchmarks run earlier count too.
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["triangles"] = double(triangles);
  state.counters["file_MiB"] = fileBytes / 1048576.0;
  state.counters["level_MiB"] = held / 1048576.0;             // resident growth while the level is held
  state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;  // whole process, generator included
}
BENCHMARK(BM_LoadLevelModel100x100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
