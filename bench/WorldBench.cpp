// The game world's per-frame work on the baked default data: the floor test
// of a standing player, one frame of the player's animation and skinning, and
// one frame of the level objects with every slot in use.
//
// The data is read from the build's run folder (<build>/game/Data, baked by
// kelto-bake next to this program); each benchmark reports an error when the
// data is missing, rather than measuring an empty level.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "RunFolder.h"
#include "assets/Reader.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

bool LoadLevelOnce() {
  static bool loaded = EnterRunFolder() && (LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf"),
                                            LevelModel.rows > 0 && LevelModel.columns > 0);
  return loaded;
}

bool LoadPlayerOnce() {
  static bool loaded = EnterRunFolder() && [] {
    LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
    LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
    LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
    return DravoModel.vertexCount > 0 && DravoAni.skinListLength > 0;
  }();
  return loaded;
}

// The ground probe of a standing player (0, -3.5, 0): lifted by 0.75 of it
// and cast along it, as the physics step does on every ground frame.
void BM_ObjectFloorCollisionStanding(benchmark::State& state) {
  if (!LoadLevelOnce()) {
    state.SkipWithError("no baked level in <build>/game/Data");
    return;
  }
  // Find the ground under the start position first, as the game's first frames do.
  float x = 0, y = 50, z = 0;
  if (!ObjectFloorCollision(&x, &y, &z, 0, -200, 0)) {
    state.SkipWithError("no floor under the start position");
    return;
  }
  const float feetX = x, feetY = y, feetZ = z;
  int hits = 0;
  for (auto _ : state) {
    x = feetX, y = feetY + 2.625f, z = feetZ;
    hits += ObjectFloorCollision(&x, &y, &z, 0, -3.5f, 0);
    benchmark::DoNotOptimize(y);
  }
  if (hits != (int)state.iterations()) state.SkipWithError("the standing probe missed the floor");
  state.counters["cells"] = LevelModel.rows * LevelModel.columns;
}
BENCHMARK(BM_ObjectFloorCollisionStanding);

// One frame of playback, node matrices and the skin-list walk, for the
// running animation (2) and the standing one (0).
void BM_ProcessPlayerAnimation(benchmark::State& state) {
  if (!LoadPlayerOnce()) {
    state.SkipWithError("no baked player in <build>/game/Data");
    return;
  }
  SetPlayerAnimation((unsigned char)state.range(0), 0.9f);
  for (auto _ : state) {
    ProcessPlayerAnimation();
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = DravoModel.vertexCount;
  state.counters["skinBytes"] = DravoAni.skinListLength;
}
BENCHMARK(BM_ProcessPlayerAnimation)->Arg(0)->Arg(2)->Arg(4);

// All 1,100 slots in use by rings and springs, the two kinds that measure
// their distance to the player, spread over the level out of its reach, so
// every frame does the same (the heaviest) work.
void BM_ProcessObjectsAllSlots(benchmark::State& state) {
  for (int i = 0; i < LEVEL_OBJECT_COUNT; ++i) {
    LevelObject* o = &LevelObjects[i];
    o->kind = i % 2 ? OBJECT_SPRING : OBJECT_RING;
    o->inUse = 1;
    o->x = 100.0f + (float)(i % 40) * 50.0f;
    o->y = 10.0f;
    o->z = 100.0f + (float)(i / 40) * 50.0f;
    o->timer = 0;
  }
  Player[0].xPos = -500;
  for (auto _ : state) {
    ProcessObjects();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProcessObjectsAllSlots);

}  // namespace
