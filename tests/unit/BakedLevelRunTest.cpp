// Scripted play on the baked default level: thousands of frames of running,
// turning, jumping and rolling must keep the player on the ground wherever
// there is ground, keep every position finite, and collect the rings passed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"
#include "world/Zone.h"

namespace {

uint8_t TestKeys[512];

// Loads the baked level and the player's animation (no textures: no GL here).
bool LoadBakedWorld() {
  if (chdir(GetRunFolder().c_str()) != 0) return false;
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
  LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
  LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
  return LevelModel.rows > 0;
}

// Is there ground under (x, z)? A long ray straight down from high above.
bool GroundBelow(float x, float z, float* groundY) {
  float px = x, py = 2000, pz = z;
  if (!ObjectFloorCollision(&px, &py, &pz, 0, -4000, 0)) return false;
  *groundY = py;
  return true;
}

struct Step {
  int frames;
  SDL_Scancode keys[3];
};

}  // namespace

TEST(BakedLevelRun, ScriptedRunStaysOnTheGroundAndFinite) {
  if (!LoadBakedWorld()) GTEST_SKIP() << "no baked data";
  keys = TestKeys;
  StepMainGame();
  const Step script[] = {
      {300, {SDL_SCANCODE_UP}},
      {200, {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}},
      {400, {SDL_SCANCODE_LEFT}},
      {300, {SDL_SCANCODE_UP, SDL_SCANCODE_Z}},
      {250, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LCTRL}},
      {400, {SDL_SCANCODE_DOWN}},
      {300, {SDL_SCANCODE_UP, SDL_SCANCODE_X}},
      {500, {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}},
      {400, {SDL_SCANCODE_UP}},
      {300, {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}},
  };
  int frame = 0, groundFrames = 0;
  for (const Step& s : script) {
    for (int i = 0; i < s.frames; i++, frame++) {
      for (uint8_t& k : TestKeys) k = 0;
      for (SDL_Scancode k : s.keys)
        if (k != SDL_SCANCODE_UNKNOWN) TestKeys[k] = 1;
      // Jumps come as separate presses.
      if (TestKeys[SDL_SCANCODE_LCTRL] && (i / 40) % 2) TestKeys[SDL_SCANCODE_LCTRL] = 0;
      StepMainGame();
      const PlayerData& p = Player[0];
      ASSERT_TRUE(std::isfinite(p.xPos) && std::isfinite(p.yPos) && std::isfinite(p.zPos)) << "frame " << frame;
      ASSERT_TRUE(std::isfinite(CameraPosition.x) && std::isfinite(CameraPosition.y) &&
                  std::isfinite(CameraPosition.z));
      float ground;
      if (p.inAir == 0 && GroundBelow(p.xPos, p.zPos, &ground)) {
        groundFrames++;
        // Standing on some surface: never below the lowest one under the feet.
        ASSERT_GE(p.yPos, ground - 3.6f) << "frame " << frame;
      }
      // Never sinks under the level (a fall through would end far below it).
      ASSERT_GE(p.yPos, FindLevelLowestY() - 50.0f) << "frame " << frame;
    }
  }
  EXPECT_GT(groundFrames, 1000);
  ReleaseLevelModel(&LevelModel);
  ReleaseAnimation(&DravoAni);
  ReleaseModel(&DravoBaseModel);
  ReleaseModel(&DravoModel);
}

// The start layout's row of rings lies along x at z = -20: running through it
// collects all six.
TEST(BakedLevelRun, RunningThroughTheRowCollectsTheRings) {
  if (!LoadBakedWorld()) GTEST_SKIP() << "no baked data";
  keys = TestKeys;
  StepMainGame();
  Player[0].zPos = -20;
  float ground;
  ASSERT_TRUE(GroundBelow(0, -20, &ground));
  Player[0].yPos = ground;
  CameraPosition = {40, ground + 15, -20};  // east of the player: up runs west
  TestKeys[SDL_SCANCODE_UP] = 1;
  for (int i = 0; i < 120; i++) StepMainGame();
  for (int slot = 0; slot < 6; slot++)
    EXPECT_NE(LevelObjects[slot].kind, OBJECT_RING) << "ring " << slot << " still there";
  EXPECT_LT(Player[0].xPos, -55.0f);
  ReleaseLevelModel(&LevelModel);
  ReleaseAnimation(&DravoAni);
  ReleaseModel(&DravoBaseModel);
  ReleaseModel(&DravoModel);
}

// Every act of the default zone starts its player on ground, with its own
// rings and springs, and running forward a while keeps it on the level.
TEST(BakedLevelRun, EveryDefaultActStartsOnGround) {
  if (!LoadBakedWorld()) GTEST_SKIP() << "no baked data";
  keys = TestKeys;
  for (const char* act : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("act ") + act);
    ReleaseLevelModel(&LevelModel);
    LoadLevelModel(&LevelModel, (std::string("Data/Levels/TestZone/Act") + act + ".lmf").c_str());
    ASSERT_GT(LevelModel.rows, 0);
    std::snprintf(LoadedZoneAct, sizeof LoadedZoneAct, "%s", act);
    for (LevelObject& o : LevelObjects) o = LevelObject{};
    Player[0] = PlayerData{};
    MainGameMode = 0;
    StepMainGame();
    int objects = 0;
    for (const LevelObject& o : LevelObjects) objects += o.inUse;
    EXPECT_GE(objects, 11);
    float ground;
    ASSERT_TRUE(GroundBelow(CurrentLayout.startX, CurrentLayout.startZ, &ground));
    EXPECT_NEAR(ground, CurrentLayout.startY, 0.01f);
    for (int i = 0; i < 60; i++) StepMainGame();
    EXPECT_EQ(Player[0].inAir, 0);
    EXPECT_NEAR(Player[0].yPos, CurrentLayout.startY, 0.05f);
    TestKeys[SDL_SCANCODE_UP] = 1;
    for (int i = 0; i < 120; i++) StepMainGame();
    TestKeys[SDL_SCANCODE_UP] = 0;
    EXPECT_GT(Player[0].yPos, FindLevelLowestY() - 1.0f);
  }
  ReleaseLevelModel(&LevelModel);
}
