// One running frame of the main game on the baked level: its logic alone
// (input, movement, objects, clock, animation), and DrawMainGameGfx into a
// hidden window with the GL's work finished inside the measured time.
#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

uint8_t BenchKeys[512];

// Runs from the build folder, whose game/ holds the baked data.
bool EnterRunFolder() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return false;
  std::string dir(exe, (size_t)n);
  dir = dir.substr(0, dir.rfind('/')) + "/game";
  return chdir(dir.c_str()) == 0;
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
  for (auto _ : state) {
    DrawMainGameGfx();
    if (finishGL) glFinish();
  }
}
// 0: the CPU side (recolouring, culling, issuing the draws); 1: with the GL's rendering.
BENCHMARK(BM_DrawMainGameGfx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
