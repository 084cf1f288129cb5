// The title screen in the real game: real key presses under X, screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "E2E.h"

namespace {

const char* const SHOW_TITLE = "[Game]\nSkipStartMenu=false\n";

// Pixels in the window are twice the game's virtual 320 x 240 units.
constexpr int SCALE = 2;

struct Area {
  int x0, y0, x1, y1;  // virtual units, inclusive start, exclusive end
};

int CountPixels(const Screenshot& shot, Area area, const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int y = area.y0 * SCALE; y < area.y1 * SCALE; ++y) {
    for (int x = area.x0 * SCALE; x < area.x1 * SCALE; ++x) n += test(GetScreenshotPixel(shot, x, y));
  }
  return n;
}

bool IsYellow(Rgb p) { return p.r > 200 && p.g > 200 && p.b < 90; }
// Unhighlighted lines are white at alpha 191.
bool IsLight(Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150; }
bool IsBlack(Rgb p) { return p.r < 8 && p.g < 8 && p.b < 8; }

// The whole window: the rows of text lines at y, y + 10, ...
constexpr Area SCREEN = {0, 0, 320, 240};
// The cursor lines: "NEW GAME" centred on x 160 at height 184; "SELECT
// CHARACTER" from x 150 at height 48; "SELECT ZONE" ending at x 200, height 48.
constexpr Area MAIN_MENU_CURSOR = {120, 184, 200, 194};
constexpr Area CHARACTER_CURSOR = {150, 48, 313, 58};
constexpr Area ZONE_CURSOR = {90, 48, 203, 58};

class TitleScreenE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }

  // Takes screenshots until one passes, or the time is up.
  bool WaitForPicture(const std::function<bool(const Screenshot&)>& test, Screenshot* shot, int timeoutMs = 20000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (TakeScreenshot(game, shot) && test(*shot)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // A key held across a few frames, so the game's per-frame read sees it.
  void Tap(const std::string& key) {
    ASSERT_TRUE(HoldKey(game, key));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(ReleaseKey(game, key));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
};

bool ShowsMainMenu(const Screenshot& s) { return CountPixels(s, MAIN_MENU_CURSOR, IsYellow) > 40; }
bool ShowsCharacterList(const Screenshot& s) {
  return CountPixels(s, CHARACTER_CURSOR, IsYellow) > 40 && CountPixels(s, MAIN_MENU_CURSOR, IsYellow) == 0;
}
bool ShowsZoneList(const Screenshot& s) {
  // The right half of "SELECT CHARACTER" has gone.
  return CountPixels(s, ZONE_CURSOR, IsYellow) > 40 && CountPixels(s, {210, 48, 313, 58}, IsYellow) == 0;
}

// The test level's blue floor tiles fill the lower half of the main game.
bool ShowsMainGame(const Screenshot& s) {
  auto blue = [](Rgb p) { return p.b > 150 && p.r < 90 && p.g < 140; };
  return CountPixels(s, {0, 120, 320, 240}, blue) > 20000;
}

}  // namespace

TEST_F(TitleScreenE2E, IntroMenusZoneListMainGameAndBackWithF2) {
  ASSERT_TRUE(StartGame(&game, true, SHOW_TITLE));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  Screenshot shot;

  // The intro: black, then a fade to white.
  ASSERT_TRUE(WaitForPicture([](const Screenshot& s) { return CountPixels(s, SCREEN, IsBlack) > 300 * 220; }, &shot));
  ASSERT_TRUE(WaitForPicture(
      [](const Screenshot& s) {
        Rgb p = GetScreenshotPixel(s, 320, 240);
        return p.r > 100 && p.r == p.g && p.g == p.b;
      },
      &shot));
  // The title scene: the sky and the logo, neither black nor one grey.
  ASSERT_TRUE(WaitForPicture(
      [](const Screenshot& s) {
        Rgb p = GetScreenshotPixel(s, 20, 20);
        return !(p.r == p.g && p.g == p.b) && CountPixels(s, SCREEN, IsBlack) < 160 * 120;
      },
      &shot));
  // The main menu, its cursor line in yellow.
  ASSERT_TRUE(WaitForPicture(ShowsMainMenu, &shot));
  EXPECT_GT(CountPixels(shot, {100, 194, 220, 234}, IsLight), 100);  // the other lines

  // "NEW GAME" opens the character list, then the zone list.
  Tap("Return");
  ASSERT_TRUE(WaitForPicture(ShowsCharacterList, &shot, 5000));
  Tap("Return");
  ASSERT_TRUE(WaitForPicture(ShowsZoneList, &shot, 5000));
  // The zone lines, right-aligned on x 200, fade out below the window.
  EXPECT_GT(CountPixels(shot, {120, 58, 205, 168}, IsLight), 200);
  EXPECT_EQ(CountPixels(shot, {0, 185, 320, 240}, IsLight), 0);
  // Down moves the cursor one line.
  Tap("Down");
  ASSERT_TRUE(WaitForPicture(
      [](const Screenshot& s) {
        return CountPixels(s, {90, 58, 203, 68}, IsYellow) > 40;
      },
      &shot, 5000));

  // Enter on a zone starts the main game.
  Tap("Return");
  ASSERT_TRUE(WaitForPicture(ShowsMainGame, &shot, 10000));

  // F2 goes back to the title screen: the intro, then the main menu again.
  ASSERT_TRUE(PressKey(game, "F2"));
  ASSERT_TRUE(
      WaitForPicture([](const Screenshot& s) { return CountPixels(s, SCREEN, IsBlack) > 300 * 220; }, &shot, 5000));
  ASSERT_TRUE(WaitForPicture(ShowsMainMenu, &shot));
}
