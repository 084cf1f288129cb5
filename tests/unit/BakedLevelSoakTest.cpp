// 100,000 frames of random held keys on the baked default level, in four
// games of 25,000 frames (each case runs in a process of its own, so they
// share the machine's cores): runs, turns, jumps, camera turns, pauses and
// debug flights switched on and off.
// Outside debug mode the player never leaves the level's grid, is never
// caught inside the level (so it never falls through it, and the fall-out
// reset never comes), and nothing the frame computes becomes NaN or infinite.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "DataFolder.h"
#include "PlayField.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

bool AllFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// One run of held keys: each key held or not, for 1 to 60 frames. Enter and
// left Shift toggle the pause and debug mode once per run that holds them;
// both are let go more readily than taken, so pauses and flights stay short.
void ChooseKeys(std::mt19937* random, int* frames) {
  auto chance = [&](unsigned percent) { return (*random)() % 100 < percent; };
  ReleaseKeys();
  PlayKeys[SDL_SCANCODE_UP] = chance(55);
  PlayKeys[SDL_SCANCODE_DOWN] = chance(15);
  PlayKeys[SDL_SCANCODE_LEFT] = chance(25);
  PlayKeys[SDL_SCANCODE_RIGHT] = chance(25);
  PlayKeys[SDL_SCANCODE_LCTRL] = chance(30);
  PlayKeys[SDL_SCANCODE_Z] = chance(10);
  PlayKeys[SDL_SCANCODE_X] = chance(10);
  PlayKeys[SDL_SCANCODE_RETURN] = chance(PauseV ? 40 : 2);
  PlayKeys[SDL_SCANCODE_LSHIFT] = chance(Debug ? 25 : 3);
  *frames = 1 + (int)((*random)() % 60);
}

}  // namespace

class BakedLevelSoak : public testing::TestWithParam<unsigned> {};

TEST_P(BakedLevelSoak, RandomKeysNeverLeaveTheLevel) {
  ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
  LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
  LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
  ASSERT_GT(LevelModel.rows, 0) << "no baked level";
  StartPlay();

  std::mt19937 random(GetParam());
  SurfaceWatch watch;
  int held = 0, debugFrames = 0, pausedFrames = 0, airFrames = 0, landings = 0;
  bool wasInAir = false;
  float highest = -1e9f;
  for (int frame = 0; frame < 25000; frame++) {
    if (held-- <= 0) ChooseKeys(&random, &held);
    StepMainGame();
    const PlayerData& p = Player[0];
    ASSERT_TRUE(AllFinite({p.xPos, p.yPos, p.zPos, p.xVelocity, p.yVelocity, p.zVelocity, p.speed, p.heading,
                           p.floorProbeX, p.floorProbeY, p.floorProbeZ}))
        << "player at frame " << frame;
    ASSERT_TRUE(AllFinite({CameraPosition.x, CameraPosition.y, CameraPosition.z, CameraRotateY, CameraRotateX,
                           PlayerTargetRotationX, PlayerTargetRotationZ}))
        << "camera at frame " << frame;
    if (Debug) {
      // Flying goes anywhere; the watch starts afresh when the flight ends.
      debugFrames++;
      watch = SurfaceWatch();
      continue;
    }
    if (PauseV != 0) {
      pausedFrames++;  // nothing moves, so nothing to watch
      continue;
    }
    ASSERT_TRUE(watch.Check()) << "at frame " << frame << ": " << watch.fault;
    airFrames += p.inAir != 0;
    landings += wasInAir && !p.inAir;
    wasInAir = p.inAir != 0;
    highest = std::fmax(highest, p.yPos);
  }
  printf("%d frames in debug mode, %d paused, %d in the air, %d landings, highest %.0f\n", debugFrames, pausedFrames,
         airFrames, landings, highest);
  // The keys really played: flights, pauses, jumps and climbs all happened.
  EXPECT_GT(debugFrames, 1000);
  EXPECT_GT(pausedFrames, 500);
  EXPECT_GT(landings, 50);
  ReleaseLevelModel(&LevelModel);
  ReleaseAnimation(&DravoAni);
  ReleaseModel(&DravoBaseModel);
  ReleaseModel(&DravoModel);
}

INSTANTIATE_TEST_SUITE_P(FourGames, BakedLevelSoak, testing::Values(20240613u, 7u, 1999u, 31337u));
