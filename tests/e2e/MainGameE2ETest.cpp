// The real game on the baked level, driven by real key presses.
#include <gtest/gtest.h>
#include <unistd.h>

#include "E2E.h"

namespace {

class MainGameE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }
};

TEST_F(MainGameE2E, RunsPausesAndQuits) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  sleep(2);
  Screenshot start;
  ASSERT_TRUE(TakeScreenshot(game, &start));

  ASSERT_TRUE(HoldKey(game, "Up"));
  sleep(3);
  ASSERT_TRUE(ReleaseKey(game, "Up"));
  Screenshot ran;
  ASSERT_TRUE(TakeScreenshot(game, &ran));
  EXPECT_NE(start.rgb, ran.rgb) << "holding up did not change the picture";

  // The game samples the keyboard once a frame, so the press must outlast one.
  ASSERT_TRUE(HoldKey(game, "Return"));
  usleep(200000);
  ASSERT_TRUE(ReleaseKey(game, "Return"));
  sleep(1);
  Screenshot paused1, paused2;
  ASSERT_TRUE(TakeScreenshot(game, &paused1));
  sleep(1);
  ASSERT_TRUE(TakeScreenshot(game, &paused2));
  EXPECT_EQ(paused1.rgb, paused2.rgb) << "the paused game kept moving";

  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_NE(ReadGameFile(game, "settings.ini").find("[Window]"), std::string::npos);
}

}  // namespace
