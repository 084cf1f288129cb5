// The HUD in the real game: the rings and the clock in the corner during
// play, PAUSE in the middle while paused, DEBUG in debug mode, each readable
// (its light text over the dark rim of the font, whatever lies behind), and
// none of it with HUD=false. KELTO_WRITE_SCREENSHOTS=<folder> keeps the
// pictures (hud-start.png, the README's main picture, then hud-play.png,
// hud-paused.png and hud-debug.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "DataFolder.h"
#include "E2E.h"

namespace {

// Window pixels are twice the game's virtual 320 x 240 units.
constexpr int SCALE = 2;

struct Area {
  int x0, y0, x1, y1;  // virtual units, inclusive start, exclusive end
};

// The HUD's places: the labels and values of its lines, and the middle.
constexpr Area RINGS_LABEL = {8, 8, 58, 18};
constexpr Area TIME_LABEL = {8, 21, 48, 31};
constexpr Area CLOCK = {68, 21, 140, 31};
constexpr Area DEBUG_LABEL = {8, 34, 58, 44};
constexpr Area PAUSE = {135, 115, 185, 125};
// Between the HUD and the top-right corner: the picture only.
constexpr Area PICTURE_ONLY = {150, 0, 260, 60};

int CountPixels(const Screenshot& shot, Area area, const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int y = area.y0 * SCALE; y < area.y1 * SCALE; ++y)
    for (int x = area.x0 * SCALE; x < area.x1 * SCALE; ++x) n += test(GetScreenshotPixel(shot, x, y));
  return n;
}

bool IsYellow(Rgb p) { return p.r > 190 && p.g > 180 && p.b < 100; }
bool IsLight(Rgb p) { return p.r > 170 && p.g > 170 && p.b > 170; }
// The HUD's dark panel behind the text: even the bright sky under it is dim.
bool IsDim(Rgb p) { return p.r + p.g + p.b < 450; }

// A label in yellow that can be read: plenty of yellow ink on a dim ground,
// over the light sky as over the grass.
bool ShowsLabel(const Screenshot& s, Area area) {
  return CountPixels(s, area, IsYellow) > 60 && CountPixels(s, area, IsDim) > 150;
}
bool ShowsValue(const Screenshot& s, Area area) {
  return CountPixels(s, area, IsLight) > 60 && CountPixels(s, area, IsDim) > 150;
}

bool SameArea(const Screenshot& a, const Screenshot& b, Area area) {
  for (int y = area.y0 * SCALE; y < area.y1 * SCALE; ++y)
    for (int x = area.x0 * SCALE; x < area.x1 * SCALE; ++x) {
      Rgb p = GetScreenshotPixel(a, x, y), q = GetScreenshotPixel(b, x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

// The main game's blue floor tiles fill the lower half once it draws.
bool ShowsMainGame(const Screenshot& s) {
  return CountPixels(s, {0, 120, 320, 240}, [](Rgb p) { return p.b > 150 && p.r < 90 && p.g < 140; }) > 20000;
}

void KeepScreenshot(const Screenshot& shot, const char* name) {
  const char* folder = std::getenv("KELTO_WRITE_SCREENSHOTS");
  if (!folder) return;
  std::string path = std::string(folder) + "/" + name;
  EXPECT_TRUE(WriteTestPng(path, shot.width, shot.height, 3, shot.rgb.data())) << path;
}

class HudE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }
  // A key held across a few frames, so the game's per-frame read sees one press.
  void Tap(const std::string& key) {
    ASSERT_TRUE(HoldKey(game, key));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(ReleaseKey(game, key));
  }
};

}  // namespace

TEST_F(HudE2E, RingsClockPauseAndDebugAreShownAndReadable) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  Screenshot play;
  bool shown = WaitForScreenshot(
      &game, [](const Screenshot& s) { return ShowsLabel(s, RINGS_LABEL); }, &play);
  if (!shown) KeepScreenshot(play, "hud-missing.png");
  ASSERT_TRUE(shown) << "yellow " << CountPixels(play, RINGS_LABEL, IsYellow) << " dim "
                     << CountPixels(play, RINGS_LABEL, IsDim);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(TakeScreenshot(game, &play));
  KeepScreenshot(play, "hud-start.png");

  // Play: run for a while; the clock goes on.
  ASSERT_TRUE(HoldKey(game, "Up"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(ReleaseKey(game, "Up"));
  ASSERT_TRUE(TakeScreenshot(game, &play));
  EXPECT_TRUE(ShowsLabel(play, RINGS_LABEL));
  EXPECT_TRUE(ShowsLabel(play, TIME_LABEL));
  EXPECT_TRUE(ShowsValue(play, CLOCK));
  EXPECT_EQ(CountPixels(play, DEBUG_LABEL, IsYellow), 0);
  EXPECT_EQ(CountPixels(play, PAUSE, IsYellow), 0);
  Screenshot later;
  ASSERT_TRUE(WaitForScreenshot(
      &game, [&](const Screenshot& s) { return !SameArea(s, play, CLOCK); }, &later, 5000))
      << "the clock stands still";
  KeepScreenshot(play, "hud-play.png");

  // Paused: PAUSE in the middle, and the clock stops.
  Tap("Return");
  Screenshot paused;
  ASSERT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return ShowsLabel(s, PAUSE); }, &paused));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Screenshot stillPaused;
  ASSERT_TRUE(TakeScreenshot(game, &stillPaused));
  EXPECT_TRUE(SameArea(paused, stillPaused, CLOCK)) << "the clock runs while paused";
  KeepScreenshot(paused, "hud-paused.png");
  Tap("Return");
  ASSERT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return CountPixels(s, PAUSE, IsYellow) == 0; }, &paused, 5000));

  // Debug mode: DEBUG under the clock.
  Tap("Shift_L");
  Screenshot debug;
  ASSERT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return ShowsLabel(s, DEBUG_LABEL); }, &debug));
  EXPECT_TRUE(ShowsLabel(debug, RINGS_LABEL));
  KeepScreenshot(debug, "hud-debug.png");
  Tap("Shift_L");
  ASSERT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return CountPixels(s, DEBUG_LABEL, IsYellow) == 0; }, &debug, 5000));

  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  // The first run's settings file gains no HUD key.
  EXPECT_EQ(ReadGameFile(game, "settings.ini").find("HUD"), std::string::npos);
}

// HUD=false: the same picture without the HUD, paused or not, and the key
// is written back.
TEST_F(HudE2E, HudFalseShowsNoneOfIt) {
  ASSERT_TRUE(StartGame(&game, true, "[Game]\nSkipStartMenu=true\nHUD=false\n"));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  Screenshot shot;
  ASSERT_TRUE(WaitForScreenshot(&game, ShowsMainGame, &shot));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(TakeScreenshot(game, &shot));
  EXPECT_EQ(CountPixels(shot, RINGS_LABEL, IsYellow), 0);
  EXPECT_EQ(CountPixels(shot, TIME_LABEL, IsYellow), 0);
  Tap("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(TakeScreenshot(game, &shot));
  EXPECT_EQ(CountPixels(shot, PAUSE, IsYellow), 0);
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_NE(ReadGameFile(game, "settings.ini").find("\nHUD=false\n"), std::string::npos);
}

// With and without the HUD the game draws the same picture away from the
// corner: the HUD adds its text and nothing else.
TEST_F(HudE2E, TheHudChangesOnlyItsCorner) {
  Screenshot with, without;
  for (bool hud : {true, false}) {
    const char* settings = hud ? "[Game]\nSkipStartMenu=true\n" : "[Game]\nSkipStartMenu=true\nHUD=false\n";
    ASSERT_TRUE(StartGame(&game, true, settings));
    ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
    Screenshot* shot = hud ? &with : &without;
    ASSERT_TRUE(WaitForScreenshot(&game, ShowsMainGame, shot));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(TakeScreenshot(game, shot));
    StopGame(&game);
    game = GameProcess();
  }
  EXPECT_TRUE(SameArea(with, without, PICTURE_ONLY));
  EXPECT_FALSE(SameArea(with, without, RINGS_LABEL));
}
