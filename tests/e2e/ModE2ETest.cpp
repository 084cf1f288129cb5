// Mods in the real game: a mod's texture on screen while it is switched on,
// the switch list rewritten at exit, and a mod that skips the title screen
// without touching the user's own setting. Each test runs the game twice in
// one folder, switching the mod between the runs as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "E2E.h"

namespace {

// The worked example of docs/modding.md.
const char RED_RINGS_INI[] = "Name=Red Rings\nDescription=Paints every ring red\nAuthor=A. Modder\nVersion=1.0.0\n";
const char RING_PATH[] = "mods/RedRings/Data/Objects/General/Ring.png";

// A plain opaque red picture in PNG form.
std::string MakeRedPng(int size) {
  std::vector<uint8_t> rgba((size_t)size * size * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 255;
    rgba[i + 3] = 255;
  }
  std::vector<uint8_t> png = EncodeTestPng(size, size, 4, rgba.data());
  return std::string(png.begin(), png.end());
}

// In the opening view of the main game the first start ring stands at the
// lower left of the 640 x 480 window; it spins, so its area there changes
// from frame to frame. The floor around it is blue and cream, the player in
// the middle is blue with orange spikes: neither passes these tests.
constexpr int RING_X0 = 0, RING_Y0 = 280, RING_X1 = 200, RING_Y1 = 480;
bool IsRed(Rgb p) { return p.r > 180 && p.g < 60 && p.b < 60; }
bool IsGold(Rgb p) { return p.r > 120 && p.g > 60 && p.r > p.g && p.b * 2 < p.g; }
int CountRingPixels(const Screenshot& s, bool (*test)(Rgb)) {
  return CountScreenshotPixels(s, RING_X0, RING_Y0, RING_X1, RING_Y1, test);
}
// Enough of a ring to tell it from a stray pixel; a ring seen face on
// covers thousands.
constexpr int RING_SEEN = 300;

// The main game's blue floor tiles fill the lower half of the window.
bool ShowsMainGame(const Screenshot& s) {
  auto blue = [](Rgb p) { return p.b > 150 && p.r < 90 && p.g < 140; };
  return CountScreenshotPixels(s, 0, 240, 640, 480, blue) > 20000;
}
// The title screen's main menu, its "NEW GAME" cursor line in yellow.
bool ShowsMainMenu(const Screenshot& s) {
  auto yellow = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b < 90; };
  return CountScreenshotPixels(s, 240, 368, 400, 388, yellow) > 40;
}

// The title screen's intro alone takes several seconds before the menu.
constexpr int PICTURE_TIMEOUT_MS = 60000;

class ModE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }

  // Starts the game in its folder and waits for its window.
  void Launch() {
    ASSERT_TRUE(LaunchGame(&game));
    ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  }
  void QuitWithEscape() {
    ASSERT_TRUE(PressKey(game, "Escape"));
    ASSERT_EQ(WaitForGameExit(&game, 20000), 0);
  }
};

}  // namespace

TEST_F(ModE2E, RedRingsModPaintsTheRingsOnlyWhileSwitchedOn) {
  ASSERT_TRUE(MakeGameFolder(&game));
  std::string png = MakeRedPng(128);
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(WriteGameFile(game, RING_PATH, png));
  ASSERT_TRUE(WriteGameFile(game, "mods/RedRings/mod.ini", RED_RINGS_INI));

  // Switched off: the ring shows gold, and no shot ever showed it red.
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nRedRings=false\n"));
  ASSERT_NO_FATAL_FAILURE(Launch());
  int mostRed = 0;
  Screenshot shot;
  EXPECT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return CountRingPixels(s, IsGold) > RING_SEEN; }, &shot, PICTURE_TIMEOUT_MS,
      [&](const Screenshot& s) { mostRed = std::max(mostRed, CountRingPixels(s, IsRed)); }))
      << "no gold ring with the mod switched off";
  EXPECT_EQ(mostRed, 0);
  ASSERT_NO_FATAL_FAILURE(QuitWithEscape());
  EXPECT_EQ(ReadGameFile(game, "mods/modconfig.ini"), "\n[mods]\nRedRings=false\n");

  // Switched on: the same ring shows red, and never gold.
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nRedRings=true\n"));
  ASSERT_NO_FATAL_FAILURE(Launch());
  int mostGold = 0;
  EXPECT_TRUE(WaitForScreenshot(
      &game, [](const Screenshot& s) { return CountRingPixels(s, IsRed) > RING_SEEN; }, &shot, PICTURE_TIMEOUT_MS,
      [&](const Screenshot& s) { mostGold = std::max(mostGold, CountRingPixels(s, IsGold)); }))
      << "no red ring with the mod switched on";
  EXPECT_EQ(mostGold, 0);
  ASSERT_NO_FATAL_FAILURE(QuitWithEscape());
  EXPECT_EQ(ReadGameFile(game, "mods/modconfig.ini"), "\n[mods]\nRedRings=true\n");
}

TEST_F(ModE2E, SkipStartMenuModSkipsTheTitleOnlyWhileSwitchedOn) {
  // The user wants the title screen.
  ASSERT_TRUE(MakeGameFolder(&game, true, "[Game]\nSkipStartMenu=false\n"));
  ASSERT_TRUE(WriteGameFile(game, "mods/Straight/mod.ini", "Name=Straight In\nSkipStartMenu=true\n"));

  // Switched on: the level comes up with no key pressed, which the title
  // screen never does by itself.
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nStraight=true\n"));
  ASSERT_NO_FATAL_FAILURE(Launch());
  Screenshot shot;
  EXPECT_TRUE(WaitForScreenshot(&game, ShowsMainGame, &shot, PICTURE_TIMEOUT_MS))
      << "the active mod did not skip the title screen";
  ASSERT_NO_FATAL_FAILURE(QuitWithEscape());
  std::string settings = ReadGameFile(game, "settings.ini");
  EXPECT_NE(settings.find("\nSkipStartMenu=false\n"), std::string::npos) << settings;
  EXPECT_EQ(ReadGameFile(game, "mods/modconfig.ini"), "\n[mods]\nStraight=true\n");

  // Switched off: the title screen is back, and the level never showed.
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nStraight=false\n"));
  ASSERT_NO_FATAL_FAILURE(Launch());
  bool sawMainGame = false;
  EXPECT_TRUE(WaitForScreenshot(&game, ShowsMainMenu, &shot, PICTURE_TIMEOUT_MS, [&](const Screenshot& s) {
    sawMainGame |= ShowsMainGame(s);
  })) << "no title screen with the mod switched off";
  EXPECT_FALSE(sawMainGame);
  ASSERT_NO_FATAL_FAILURE(QuitWithEscape());
  settings = ReadGameFile(game, "settings.ini");
  EXPECT_NE(settings.find("\nSkipStartMenu=false\n"), std::string::npos) << settings;
}
