// One running frame of the main game on the baked level: its logic alone
// (input, movement, objects, clock, animation), DrawMainGameGfx into a
// hidden window with the GL's work finished inside the measured time, and
// whole frames as the game runs them (ProcessMainGame, FlipScreen without
// vsync) with the frame rate, the triangles the GL was given and the level's
// share of them. process_cpu_ms is the CPU time of every thread per frame;
// bench/frames compares the same for the real game with a floor program.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "RunFolder.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

uint8_t BenchKeys[512];

// CPU time of the whole process, every thread (llvmpipe renders on workers).
double ReadProcessCpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// A running player on the level: up held, turning left now and then.
void PrepareRunningGame() {
  keys = BenchKeys;
  if (MainGameMode == 0) StepMainGame();
  BenchKeys[SDL_SCANCODE_UP] = 1;
}

void BM_MainGameFrameLogic(benchmark::State& state) {
  static bool loaded = false;
  if (!loaded) {
    if (!EnterRunFolder()) {
      state.SkipWithError("no run folder");
      return;
    }
    LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
    LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
    LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
    LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
    loaded = true;
  }
  PrepareRunningGame();
  int frame = 0;
  for (auto _ : state) {
    BenchKeys[SDL_SCANCODE_LEFT] = (frame++ / 120) % 2;
    StepMainGame();
  }
  benchmark::DoNotOptimize(Player[0].xPos);
}
BENCHMARK(BM_MainGameFrameLogic);

// Opens a hidden 640 x 480 window with the game's render device and loads
// every asset set; false without a display.
bool OpenHiddenGame() {
  static int opened = -1;
  if (opened >= 0) return opened == 1;
  opened = 0;
  if (!EnterRunFolder() || SDL_Init(SDL_INIT_VIDEO) < 0) return false;
  ResX = 640;
  ResY = 480;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Window = SDL_CreateWindow("bench", 0, 0, ResX, ResY, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Window) return false;
  GLContext = SDL_GL_CreateContext(Window);
  if (!GLContext) return false;
  SDL_GL_SetSwapInterval(0);
  InitGraphicsAPI();
  LoadObjectAssets();
  LoadLevelAssets();
  opened = 1;
  return true;
}

void BM_DrawMainGameGfx(benchmark::State& state) {
  if (!OpenHiddenGame()) {
    state.SkipWithError("no display");
    return;
  }
  PrepareRunningGame();
  for (int i = 0; i < 300; i++) StepMainGame();  // out onto the open level
  bool finishGL = state.range(0) != 0;
  double cpu = ReadProcessCpu();
  for (auto _ : state) {
    DrawMainGameGfx();
    if (finishGL) glFinish();
  }
  glFinish();
  state.counters["process_cpu_ms"] = 1e3 * (ReadProcessCpu() - cpu) / (double)state.iterations();
}
// 0: the CPU side (recolouring, culling, issuing the draws); 1: with the GL's rendering.
BENCHMARK(BM_DrawMainGameGfx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Counts the primitives the GL is handed (GL_PRIMITIVES_GENERATED), sampled
// on every 16th frame and read back on the next sample, when the GL has long
// finished it, so the count does not stall the frames it measures.
struct TriangleSampler {
  PFNGLGENQUERIESPROC genQueries = (PFNGLGENQUERIESPROC)SDL_GL_GetProcAddress("glGenQueries");
  PFNGLBEGINQUERYPROC beginQuery = (PFNGLBEGINQUERYPROC)SDL_GL_GetProcAddress("glBeginQuery");
  PFNGLENDQUERYPROC endQuery = (PFNGLENDQUERYPROC)SDL_GL_GetProcAddress("glEndQuery");
  PFNGLGETQUERYOBJECTUIVPROC getResult = (PFNGLGETQUERYOBJECTUIVPROC)SDL_GL_GetProcAddress("glGetQueryObjectuiv");
  GLuint query = 0;
  bool pending = false;
  double total = 0;
  int samples = 0;

  TriangleSampler() {
    if (genQueries) genQueries(1, &query);
  }
  bool Sampling(int frame) const { return query != 0 && frame % 16 == 0; }
  void Begin() {
    Collect();
    beginQuery(GL_PRIMITIVES_GENERATED, query);
  }
  void End() {
    endQuery(GL_PRIMITIVES_GENERATED);
    pending = true;
  }
  void Collect() {
    if (!pending) return;
    GLuint count = 0;
    getResult(query, GL_QUERY_RESULT, &count);
    total += count;
    samples++;
    pending = false;
  }
  double Mean() {
    Collect();
    return samples ? total / samples : 0.0;
  }
};

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Where the running game stood when the first whole-frame run reached the
// open level; every run starts again from there, so the arguments compare
// the same stretch of play.
struct GamePlace {
  PlayerData player[PLAYER_COUNT];
  Vector3D cameraPosition;
  float cameraRotateY, cameraRotateX;
  int32_t cameraAirTimer;
  float tilt[4];
  LevelObject objects[LEVEL_OBJECT_COUNT];
};

void KeepGamePlace(GamePlace* g) {
  std::copy(Player, Player + PLAYER_COUNT, g->player);
  g->cameraPosition = CameraPosition;
  g->cameraRotateY = CameraRotateY;
  g->cameraRotateX = CameraRotateX;
  g->cameraAirTimer = CameraAirTimer;
  g->tilt[0] = PlayerTargetRotationX, g->tilt[1] = PlayerTargetRotationZ;
  g->tilt[2] = PlayerRotationX, g->tilt[3] = PlayerRotationZ;
  std::copy(LevelObjects, LevelObjects + LEVEL_OBJECT_COUNT, g->objects);
}

void ReturnToGamePlace(const GamePlace& g) {
  std::copy(g.player, g.player + PLAYER_COUNT, Player);
  CameraPosition = g.cameraPosition;
  CameraRotateY = g.cameraRotateY;
  CameraRotateX = g.cameraRotateX;
  CameraAirTimer = g.cameraAirTimer;
  PlayerTargetRotationX = g.tilt[0], PlayerTargetRotationZ = g.tilt[1];
  PlayerRotationX = g.tilt[2], PlayerRotationZ = g.tilt[3];
  std::copy(g.objects, g.objects + LEVEL_OBJECT_COUNT, LevelObjects);
}

// Whole frames of a running game: the logic, the drawing and the present,
// exactly as the main loop calls them. The first argument keeps only the
// first n layers of the level (6, all of them, is the real game; 0 draws no
// level), to show what the level's triangles cost; a second argument of 1
// lets the GL fill only a quarter of the window (a 320 x 240 scissor box),
// which leaves every triangle's vertex work and cuts the pixels it shades.
void BM_MainGameFrame(benchmark::State& state) {
  if (!OpenHiddenGame()) {
    state.SkipWithError("no display");
    return;
  }
  static GamePlace start;
  static bool started = false;
  PrepareRunningGame();
  if (!started) {
    for (int i = 0; i < 300; i++) StepMainGame();  // out onto the open level
    // The GL builds its shaders and uploads the textures on the first frames.
    for (int i = 0; i < 30; i++) ProcessMainGame();
    glFinish();
    KeepGamePlace(&start);
    started = true;
  }
  ReturnToGamePlace(start);
  uint8_t layers = LevelModel.layerCount;
  if (state.range(0) < layers) LevelModel.layerCount = (uint8_t)state.range(0);
  bool quarter = state.range(1) != 0;
  if (quarter) {
    glScissor(160, 120, 320, 240);
    glEnable(GL_SCISSOR_TEST);
  }
  TriangleSampler triangles;
  double loadBefore = LoadAverage();
  double cpu = ReadProcessCpu();
  int frame = 0;
  for (auto _ : state) {
    BenchKeys[SDL_SCANCODE_LEFT] = (frame / 120) % 2;
    bool sample = triangles.Sampling(frame++);
    if (sample) triangles.Begin();
    ProcessMainGame();
    if (sample) triangles.End();
  }
  glFinish();
  state.counters["process_cpu_ms"] = 1e3 * (ReadProcessCpu() - cpu) / (double)state.iterations();
  glDisable(GL_SCISSOR_TEST);
  LevelModel.layerCount = layers;
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["tris"] = triangles.Mean();
  state.counters["load"] = (loadBefore + LoadAverage()) * 0.5;
}
BENCHMARK(BM_MainGameFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0}})
    ->Args({0, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
