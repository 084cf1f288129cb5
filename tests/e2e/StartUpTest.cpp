/*
 * Starts the real game once and follows it from its window to its exit: title and picture size
 * first, then Escape, the exit status and the settings file left in the game's folder.
 */
#include <gtest/gtest.h>

#include "E2E.h"

namespace {

class StartUpTest : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }
};

TEST_F(StartUpTest, OpensItsWindowAndEscapeQuitsWritingTheSettings) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window appeared; exit status " << game.exitStatus;
  EXPECT_EQ(GetWindowTitle(game), "Kelto-Dravo 3D: A Holvad Test");

  Screenshot shot;
  ASSERT_TRUE(TakeScreenshot(game, &shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);

  ASSERT_TRUE(PressKey(game, "Escape"));
  // An ordinary quit is a success.
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);

  // Read only after the exit, so that whatever the game writes while quitting is in the file.
  std::string settings = ReadGameFile(game, "settings.ini");
  EXPECT_NE(settings.find("; Determines the target FPS\nRefreshRate=60\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("SkipStartMenu=true"), std::string::npos) << settings;
}

}  // namespace
