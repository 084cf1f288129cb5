// The baked level played with the game's own physics: every ramp can be run
// up to the raised ground it leads to, every floating platform can be
// reached by a jump from the one before it (or from the ground), and the
// start spring throws the player onto the sky deck. Positions are those of
// the level's layout (tools/bake/BakeLevel.cpp).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

uint8_t ReachKeys[512];

class BakedLevelReach : public testing::Test {
 protected:
  void SetUp() override {
    std::string game = GetRunFolder();
    ASSERT_EQ(chdir(game.c_str()), 0) << game;
    LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
    LoadAnimationFile(&DravoAni, "Data/Characters/Dravo.ani");
    LoadModel(&DravoBaseModel, "Data/Characters/Dravo.tmf");
    LoadModel(&DravoModel, "Data/Characters/Dravo.tmf");
    ASSERT_GT(LevelModel.rows, 0) << "no baked level in " << game;
    keys = ReachKeys;
    StepMainGame();  // the first frame lays out the start objects
  }
  void TearDown() override {
    ReleaseLevelModel(&LevelModel);
    ReleaseAnimation(&DravoAni);
    ReleaseModel(&DravoBaseModel);
    ReleaseModel(&DravoModel);
  }

  // The surface under (x, z) found looking down from y.
  static float SurfaceBelow(float x, float y, float z) {
    float px = x, py = y, pz = z;
    EXPECT_TRUE(ObjectFloorCollision(&px, &py, &pz, 0, -400, 0)) << "nothing under " << x << ", " << z;
    return py;
  }

  // Puts the player at rest (or at speed) on the surface under (x, y, z),
  // heading along (dirX, dirZ), with the camera behind it so that the up key
  // runs that way.
  static void Place(float x, float y, float z, float dirX, float dirZ, float speed) {
    float length = std::sqrt(dirX * dirX + dirZ * dirZ);
    dirX /= length, dirZ /= length;
    Player[0] = PlayerData{};
    Player[0].xPos = x;
    Player[0].zPos = z;
    Player[0].yPos = SurfaceBelow(x, y, z);
    Player[0].floorProbeY = -3.5f;
    Player[0].speed = speed;
    Player[0].heading = std::atan2(-dirX, dirZ);
    ResetPlayerRotation();
    CameraRotateY = Player[0].heading;
    CameraPosition = {x - 40 * dirX, Player[0].yPos + 15, z - 40 * dirZ};
    CameraRotateX = 0;
    CameraAirTimer = 0;
  }

  static void Step(bool up, bool jump) {
    for (uint8_t& k : ReachKeys) k = 0;
    ReachKeys[SDL_SCANCODE_UP] = up;
    ReachKeys[SDL_SCANCODE_LCTRL] = jump;
    StepMainGame();
  }
};

struct Ramp {
  const char* name;
  float x, z, dirX, dirZ;  // start on the ground before its foot, and the way up
  float top;               // height of the raised ground it leads to
};

}  // namespace

TEST_F(BakedLevelReach, EveryRampLeadsUpToItsRaisedGround) {
  const Ramp ramps[] = {
      {"mesa ramp (17 deg)", 200, 0, 1, 0, 60},   {"lane 1 (10 deg)", 280, 360, 0, 1, 60},
      {"lane 2 (19 deg)", 380, 530, 0, 1, 60},    {"lane 3 (31 deg)", 480, 600, 0, 1, 60},
      {"lane 4 (41 deg)", 580, 630, 0, 1, 60},    {"ridge ramp (22 deg)", 20, 825, 1, 0, 60},
      {"tier ramp (30 deg)", 725, 0, 0, -1, 100},
  };
  for (const Ramp& ramp : ramps) {
    Place(ramp.x, ramp.top + 50, ramp.z, ramp.dirX, ramp.dirZ, 0);
    float highest = Player[0].yPos;
    int groundFramesOnTop = 0;
    for (int frame = 0; frame < 420 && groundFramesOnTop < 30; frame++) {
      Step(true, false);
      highest = std::fmax(highest, Player[0].yPos);
      groundFramesOnTop += Player[0].inAir == 0 && std::fabs(Player[0].yPos - ramp.top) < 0.5f;
    }
    EXPECT_GT(highest, ramp.top - 1.0f) << ramp.name;
    EXPECT_EQ(groundFramesOnTop, 30) << ramp.name << ": never ran on the raised ground";
  }
}

namespace {

struct Hop {
  const char* name;
  float fromX, fromY, fromZ;  // take-off point (above its surface)
  float toX, toZ, toHalf;     // target platform centre and half size (square enough)
  float toTop;
};

}  // namespace

// A player at running speed who jumps towards the next platform lands on it
// for some speed between a trot and full speed: each platform is in reach.
TEST_F(BakedLevelReach, EachPlatformIsWithinAJumpOfTheLast) {
  const Hop hops[] = {
      {"ground to the first step", 0, 10, -300, 0, -365, 25, 22},
      {"first to second step", 0, 30, -365, 60, -445, 25, 45},
      {"second to third step", 60, 50, -445, 0, -525, 25, 70},
      {"third to fourth step", 0, 75, -525, -60, -605, 25, 95},
      {"fourth step to the landing", -60, 100, -605, 0, -730, 50, 120},
      {"ground to the walkway", 250, 10, -500, 250, -580, 20, 30},
  };
  for (const Hop& hop : hops) {
    int landings = 0;
    for (float speed = 0.4f; speed <= 2.41f; speed += 0.2f) {
      Place(hop.fromX, hop.fromY, hop.fromZ, hop.toX - hop.fromX, hop.toZ - hop.fromZ, speed);
      Step(true, true);
      for (int frame = 0; frame < 200 && Player[0].inAir; frame++) Step(true, false);
      const PlayerData& p = Player[0];
      landings += p.inAir == 0 && std::fabs(p.yPos - hop.toTop) < 0.5f && std::fabs(p.xPos - hop.toX) < hop.toHalf &&
                  std::fabs(p.zPos - hop.toZ) < hop.toHalf;
    }
    EXPECT_GT(landings, 0) << hop.name << ": no running jump lands on it";
  }
}

// The start spring throws the player about 160 units up: running on from it
// carries the player onto the sky deck at 110 over (-120..-40, 110..170).
TEST_F(BakedLevelReach, TheStartSpringReachesTheSkyDeck) {
  int landings = 0;
  for (float speed = 0.0f; speed <= 1.01f; speed += 0.25f) {
    Place(-80, 10, 46, 0, 1, speed);
    float highest = 0;
    bool launched = false;
    for (int frame = 0; frame < 400; frame++) {
      Step(true, false);
      highest = std::fmax(highest, Player[0].yPos);
      launched |= Player[0].inAir != 0;
      if (launched && Player[0].inAir == 0) break;
    }
    EXPECT_GT(highest, 140.0f) << "the spring should throw the player far above the deck";
    const PlayerData& p = Player[0];
    landings += p.inAir == 0 && std::fabs(p.yPos - 110.0f) < 0.5f && p.xPos > -120 && p.xPos < -40 && p.zPos > 110 &&
                p.zPos < 170;
  }
  EXPECT_GT(landings, 0);
}
