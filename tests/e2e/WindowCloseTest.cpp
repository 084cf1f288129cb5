// Closing the game's window, as a window manager's close button does, is an
// ordinary quit: status 0 and the settings written back.
#include <gtest/gtest.h>

#include <string>

#include "E2E.h"

namespace {

class WindowCloseTest : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }
};

// The main game's blue floor tiles fill the lower half of the window.
bool ShowsMainGame(const Screenshot& s) {
  auto blue = [](Rgb p) { return p.b > 150 && p.r < 90 && p.g < 140; };
  return CountScreenshotPixels(s, 0, 240, 640, 480, blue) > 20000;
}

}  // namespace

TEST_F(WindowCloseTest, ClosingTheWindowQuitsWithStatus0AndWritesTheSettings) {
  // No comment lines and two values off their defaults: the file written at
  // exit has the comments and the values read at start-up.
  ASSERT_TRUE(StartGame(&game, true, "[Game]\nSkipStartMenu=true\n[Window]\nVSync=false\nRefreshRate=50\n"));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  // Closed while the game runs its frames, not while it still loads.
  Screenshot shot;
  ASSERT_TRUE(WaitForScreenshot(&game, ShowsMainGame, &shot, 60000));

  ASSERT_TRUE(CloseGameWindow(game));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_EQ(ReadGameFile(game, "settings.ini"),
            "\n[Game]\n; If set to true, disables the start menu\nSkipStartMenu=true\n"
            "\n[Window]\n; Determines if the window will be fullscreen or not\nFullScreen=false\n"
            "; Determines if the window will be borderless or not\nBorderless=false\n"
            "; Determines if VSync will be active or not\nVSync=false\n"
            "; How big the window will be\nWindowScale=2\n"
            "; How wide the base screen will be in pixels\nScreenWidth=320\n"
            "; Determines the target FPS\nRefreshRate=50\n");
}
