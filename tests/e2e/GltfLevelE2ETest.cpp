// A level made as glTF, imported with the real kelto-data program into a
// mod, and played by the real game: the mod's level shows on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DataFolder.h"
#include "E2E.h"
#include "TestGltf.h"

namespace fs = std::filesystem;

namespace {

// The test level's orange checkerboard, lit or faded a little by the game.
bool IsGround(Rgb p) { return p.r > 110 && p.g > 45 && p.g * 10 < p.r * 7 && p.b * 10 < p.g * 7; }
// Its green platform.
bool IsPlatform(Rgb p) { return p.g > 100 && p.r * 10 < p.g * 5 && p.b * 10 < p.g * 7; }

class GltfLevelE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }
};

}  // namespace

TEST_F(GltfLevelE2E, ImportedLevelPlaysFromAMod) {
  ASSERT_TRUE(MakeGameFolder(&game));
  const std::string work = game.folder + "/work/";
  const std::string zone = game.folder + "/mods/GltfZone/Data/Levels/TestZone/";
  fs::create_directories(work);
  fs::create_directories(zone);
  TestZoneScene scene = MakeTestZoneScene();
  ASSERT_TRUE(SaveTestGlb(scene.model, work + "scene.glb"));
  WriteTestFile(work + "stone.jpg", scene.stoneJpeg);
  std::string command = "'" + GetBuildFolder() + "/kelto-data' import level '" + work + "scene.glb' '" + zone +
                        "Act1.lmf' >'" + work + "import.log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "kelto-data import failed";
  ASSERT_TRUE(fs::exists(zone + "Lev01.png"));
  ASSERT_TRUE(fs::exists(zone + "Lev02.png"));
  ASSERT_TRUE(WriteGameFile(game, "mods/GltfZone/mod.ini", "Name=glTF Zone\nSkipStartMenu=true\n"));
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nGltfZone=true\n"));

  ASSERT_TRUE(LaunchGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  // The opening view looks north from behind the player over the orange
  // ground; the platform stands ahead on the right.
  Screenshot shot;
  bool seen = WaitForScreenshot(
      &game,
      [](const Screenshot& s) {
        return CountScreenshotPixels(s, 0, 240, 640, 480, IsGround) > 40000 &&
               CountScreenshotPixels(s, 320, 0, 640, 480, IsPlatform) > 500;
      },
      &shot, 60000);
  if (const char* folder = std::getenv("KELTO_WRITE_RENDERS"))
    WriteTestPng(std::string(folder) + "/gltf-level.png", shot.width, shot.height, 3, shot.rgb.data());
  EXPECT_TRUE(seen) << "ground pixels " << CountScreenshotPixels(shot, 0, 240, 640, 480, IsGround)
                    << ", platform pixels " << CountScreenshotPixels(shot, 320, 0, 640, 480, IsPlatform);
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
}
