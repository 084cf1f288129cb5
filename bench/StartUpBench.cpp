// What start-up spends on the baked default data, piece by piece: decoding a
// level texture, uploading it with its mipmap chain, reading the level, and
// building its collision grid. The first-picture time of the whole game is
// measured by the frame harness (bench/frames); these say where it goes.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <time.h>

#include <vector>

#include "RunFolder.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "world/Level.h"

namespace {

const char* const LEVEL_TEXTURE = "Data/Levels/TestZone/Lev01.png";
const char* const LEVEL_FILE = "Data/Levels/TestZone/Act1.lmf";

double ReadProcessCpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

bool LoadWholeFile(const char* path, FileInfo* file) {
  if (!EnterRunFolder()) return false;
  LoadFile(file, path);
  return file->data != nullptr;
}

// Decoding one 256 x 256 level texture from memory (no file access).
void BM_StartUpDecodeTexture(benchmark::State& state) {
  FileInfo file;
  if (!LoadWholeFile(LEVEL_TEXTURE, &file)) {
    state.SkipWithError("no run folder");
    return;
  }
  for (auto _ : state) {
    int width, height, channels;
    stbi_uc* pixels = stbi_load_from_memory(file.data, file.length, &width, &height, &channels, 4);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  delete[] file.data;
}
BENCHMARK(BM_StartUpDecodeTexture)->Unit(benchmark::kMillisecond);

// A hidden window with the render device set up, once per process.
bool OpenHiddenWindow() {
  static int opened = -1;
  if (opened >= 0) return opened == 1;
  opened = 0;
  if (!EnterRunFolder() || SDL_Init(SDL_INIT_VIDEO) < 0) return false;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Window || !(GLContext = SDL_GL_CreateContext(Window))) return false;
  InitGraphicsAPI();
  opened = 1;
  return true;
}

// LoadTexture of a level texture with its mipmap chain: decoding, the chain
// and the upload, with glFinish so the GL's own work is inside the time. The
// first load of the process also pays for whatever the GL sets up on first
// use; its CPU time (all threads) is the counter first_cpu_ms.
void BM_StartUpLoadMipmappedTexture(benchmark::State& state) {
  if (!OpenHiddenWindow()) {
    state.SkipWithError("no display");
    return;
  }
  static double firstCpu = -1;
  if (firstCpu < 0) {
    double before = ReadProcessCpu();
    Texture* first = nullptr;
    LoadTexture(&first, LEVEL_TEXTURE, true);
    glFinish();
    firstCpu = ReadProcessCpu() - before;
    if (first) first->Release();
    delete first;
  }
  for (auto _ : state) {
    Texture* texture = nullptr;
    LoadTexture(&texture, LEVEL_TEXTURE, true);
    glFinish();
    if (texture) texture->Release();
    delete texture;
  }
  state.counters["first_cpu_ms"] = firstCpu * 1e3;
}
BENCHMARK(BM_StartUpLoadMipmappedTexture)->Unit(benchmark::kMillisecond);

// Reading the default level from memory: checking, converting, and building
// the collision grid, as LoadLevelModel does after reading the file. The
// first read of the process fills fresh memory, as the game's only read does;
// its CPU time is the counter first_cpu_ms (run this benchmark alone for it).
void BM_StartUpReadLevel(benchmark::State& state) {
  FileInfo file;
  if (!LoadWholeFile(LEVEL_FILE, &file)) {
    state.SkipWithError("no run folder");
    return;
  }
  static double firstCpu = -1;
  if (firstCpu < 0) {
    double before = ReadProcessCpu();
    LMF level;
    ReadLevelModel(&level, file.data, (size_t)file.length);
    firstCpu = ReadProcessCpu() - before;
    ReleaseLevelModel(&level);
  }
  state.counters["first_cpu_ms"] = firstCpu * 1e3;
  for (auto _ : state) {
    LMF level;
    ReadLevelModel(&level, file.data, (size_t)file.length);
    state.PauseTiming();
    ReleaseLevelModel(&level);
    state.ResumeTiming();
  }
  delete[] file.data;
}
BENCHMARK(BM_StartUpReadLevel)->Unit(benchmark::kMillisecond);

// The collision grid alone: one model per cell of the default level, every
// triangle of every layer added, then finalized; the part of the level read
// that belongs to the collision layer.
void BM_StartUpBuildCollisionGrid(benchmark::State& state) {
  FileInfo file;
  if (!LoadWholeFile(LEVEL_FILE, &file)) {
    state.SkipWithError("no run folder");
    return;
  }
  LMF level;
  ReadLevelModel(&level, file.data, (size_t)file.length);
  std::vector<CollisionModel3D*> models((size_t)level.rows * level.columns);
  for (auto _ : state) {
    for (int r = 0; r < level.rows; r++)
      for (int c = 0; c < level.columns; c++) {
        CollisionModel3D* model = newCollisionModel3D(false);
        for (int l = 0; l < level.layerCount; l++) {
          const LCellMesh& m = level.cells[l][r][c];
          for (int j = 0; j + 2 < m.indexCount; j += 3)
            model->addTriangle(&m.vertices[m.indices[j]].x, &m.vertices[m.indices[j + 1]].x,
                               &m.vertices[m.indices[j + 2]].x);
        }
        model->finalize();
        models[(size_t)r * level.columns + c] = model;
      }
    state.PauseTiming();
    for (CollisionModel3D*& model : models) delete model;
    state.ResumeTiming();
  }
  ReleaseLevelModel(&level);
  delete[] file.data;
}
BENCHMARK(BM_StartUpBuildCollisionGrid)->Unit(benchmark::kMillisecond);

}  // namespace
