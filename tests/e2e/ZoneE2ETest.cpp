// Zones in the real game: each act of the default zone list plays its own
// level, a ring placed in debug mode and saved with F5 is there after a
// restart, and a mod's own Act1.ini moves the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "E2E.h"

namespace {

const char* const SHOW_TITLE = "[Game]\nSkipStartMenu=false\n";
constexpr int PICTURE_TIMEOUT_MS = 60000;

// The title screen's main menu, its "NEW GAME" cursor line in yellow.
bool ShowsMainMenu(const Screenshot& s) {
  auto yellow = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b < 90; };
  return CountScreenshotPixels(s, 240, 368, 400, 388, yellow) > 40;
}
bool IsYellow(Rgb p) { return p.r > 200 && p.g > 200 && p.b < 90; }
bool IsDark(Rgb p) { return p.r < 8 && p.g < 8 && p.b < 8; }
// The character and zone lists are drawn on black (the main menu over the
// title scene, whose logo has yellow of its own).
bool ShowsBlackList(const Screenshot& s) {
  return CountScreenshotPixels(s, 0, 0, 640, 480, IsDark) > 640 * 480 * 4 / 5;
}
// The character list, its cursor on "SELECT CHARACTER" from x 300, height 96.
bool ShowsCharacterList(const Screenshot& s) {
  return ShowsBlackList(s) && CountScreenshotPixels(s, 300, 96, 626, 116, IsYellow) > 40 &&
         CountScreenshotPixels(s, 240, 368, 400, 388, IsYellow) == 0;
}
// The zone list's cursor line: lines are right-aligned on x 400, 20 pixels
// apart from height 96 (the list does not scroll over its first lines).
// -1 when no line is highlighted there, or the character list still shows.
int FindZoneCursor(const Screenshot& s) {
  if (!ShowsBlackList(s) || CountScreenshotPixels(s, 420, 96, 626, 116, IsYellow) > 0) return -1;
  for (int line = 0; line < 6; line++) {
    int y = 96 + 20 * line;
    if (CountScreenshotPixels(s, 180, y, 406, y + 20, IsYellow) > 40) return line;
  }
  return -1;
}
bool ShowsZoneList(const Screenshot& s) { return FindZoneCursor(s) >= 0; }
// Any main-game picture: no longer the black title lists.
bool ShowsScene(const Screenshot& s) { return CountScreenshotPixels(s, 0, 0, 640, 480, IsDark) < 640 * 480 / 4; }
bool IsGold(Rgb p) { return p.r > 120 && p.g > 60 && p.r > p.g && p.b * 2 < p.g; }

// Pixels that differ clearly between two pictures of the same size.
int CountDifferentPixels(const Screenshot& a, const Screenshot& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    int d =
        std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    n += d > 60;
  }
  return n;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class ZoneE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }

  // A key held across a few frames, so the game's per-frame read sees it.
  void Tap(const char* key) {
    ASSERT_TRUE(HoldKey(game, key));
    Pause(120);
    ASSERT_TRUE(ReleaseKey(game, key));
    Pause(120);
  }
  void Hold(const char* key, int ms) {
    ASSERT_TRUE(HoldKey(game, key));
    Pause(ms);
    ASSERT_TRUE(ReleaseKey(game, key));
    Pause(120);
  }
  // The picture a few seconds into a game, when the player has settled.
  void ShootSettled(Screenshot* shot) {
    Screenshot seen;
    ASSERT_TRUE(WaitForScreenshot(&game, ShowsScene, &seen, PICTURE_TIMEOUT_MS));
    Pause(2500);
    ASSERT_TRUE(TakeScreenshot(game, shot));
  }
  // Taps key until the picture passes test (at once when it already does):
  // a frame may come too late to see a short press on a loaded machine.
  bool Advance(const char* key, const std::function<bool(const Screenshot&)>& test) {
    Screenshot shot;
    for (int i = 0; i < 8; i++) {
      if (TakeScreenshot(game, &shot) && test(shot)) return true;
      Tap(key);
      if (WaitForScreenshot(&game, test, &shot, 3000)) return true;
    }
    return false;
  }
  // From the main menu through the character list to the zone line `line`.
  void ChooseZone(int line) {
    Screenshot shot;
    ASSERT_TRUE(WaitForScreenshot(&game, ShowsMainMenu, &shot, PICTURE_TIMEOUT_MS));
    ASSERT_TRUE(Advance("Return", [](const Screenshot& s) { return ShowsCharacterList(s) || ShowsZoneList(s); }));
    ASSERT_TRUE(Advance("Return", ShowsZoneList));
    for (int i = 0; i < 30; i++) {
      ASSERT_TRUE(TakeScreenshot(game, &shot));
      int at = FindZoneCursor(shot);
      ASSERT_GE(at, 0);
      if (at == line) break;
      Tap(at < line ? "Down" : "Up");
      // The next look comes once the cursor has moved (or the press was missed).
      WaitForScreenshot(
          &game, [at](const Screenshot& s) { return FindZoneCursor(s) != at; }, &shot, 2000);
    }
    ASSERT_EQ(FindZoneCursor(shot), line);
    ASSERT_TRUE(Advance("Return", ShowsScene));
  }
};

// Acts 1, 2 and 3 are lines 2, 3 and 4 of the default zone list.
TEST_F(ZoneE2E, EachDefaultActPlaysItsOwnLevel) {
  ASSERT_TRUE(StartGame(&game, true, SHOW_TITLE));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  Screenshot acts[3];
  for (int act = 0; act < 3; act++) {
    SCOPED_TRACE("act " + std::to_string(act + 1));
    if (act > 0) { ASSERT_TRUE(PressKey(game, "F2")); }
    ChooseZone(2 + act);
    ShootSettled(&acts[act]);
    // Standing on ground the view holds still (a falling player drags the
    // camera down with it, and one who fell out is put back at the start).
    Pause(1000);
    Screenshot later;
    ASSERT_TRUE(TakeScreenshot(game, &later));
    const int pixels = later.width * later.height;
    EXPECT_LT(CountDifferentPixels(acts[act], later), pixels / 10) << "the view still moves";
  }
  const int pixels = acts[0].width * acts[0].height;
  EXPECT_GT(CountDifferentPixels(acts[0], acts[1]), pixels / 5);
  EXPECT_GT(CountDifferentPixels(acts[0], acts[2]), pixels / 5);
  EXPECT_GT(CountDifferentPixels(acts[1], acts[2]), pixels / 5);
}

TEST_F(ZoneE2E, ARingPlacedAndSavedInDebugModeIsThereAfterARestart) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "no game window; exit status " << game.exitStatus;
  Screenshot shot;
  ShootSettled(&shot);
  // Debug mode: a ring over the player, then fly right and back from it
  // (so neither the player nor the start's rings hide it) and save there.
  // Held for a while: a press no frame sees is lost, and each counts once.
  Hold("Shift_L", 300);
  Hold("x", 300);
  Hold("Right", 350);
  Hold("Down", 200);
  Hold("F5", 300);
  Pause(500);
  const std::string saved = ReadGameFile(game, "mods/Local edits/Data/Levels/TestZone/Act1.ini");
  ASSERT_NE(saved.find("Ring11="), std::string::npos) << saved;
  EXPECT_EQ(ReadGameFile(game, "Data/Levels/TestZone/Act1.ini").find("Ring11"), std::string::npos)
      << "the game's own Data is never written";
  EXPECT_NE(ReadGameFile(game, "mods/modconfig.ini").find("Local edits=true"), std::string::npos);
  ASSERT_TRUE(PressKey(game, "Escape"));
  ASSERT_EQ(WaitForGameExit(&game, 20000), 0);

  // The restart lays out the saved act: the ring stands ahead on the left,
  // where no other ring is in view.
  ASSERT_TRUE(LaunchGame(&game));
  ASSERT_TRUE(FindGameWindow(&game));
  Screenshot withRing;
  ShootSettled(&withRing);
  ASSERT_TRUE(PressKey(game, "Escape"));
  ASSERT_EQ(WaitForGameExit(&game, 20000), 0);

  // The same layout without that ring's line shows no ring there.
  std::string without = saved;
  size_t line = without.find("Ring11=");
  without.erase(line, without.find('\n', line) + 1 - line);
  ASSERT_TRUE(WriteGameFile(game, "mods/Local edits/Data/Levels/TestZone/Act1.ini", without));
  ASSERT_TRUE(LaunchGame(&game));
  ASSERT_TRUE(FindGameWindow(&game));
  Screenshot withoutRing;
  ShootSettled(&withoutRing);
  int gold = CountScreenshotPixels(withRing, 0, 0, 640, 480, IsGold);
  int goldWithout = CountScreenshotPixels(withoutRing, 0, 0, 640, 480, IsGold);
  EXPECT_GT(gold, goldWithout + 50) << "no more ring on screen than without the saved ring";
}

TEST_F(ZoneE2E, AModsAct1IniMovesTheStart) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game));
  Screenshot plain;
  ShootSettled(&plain);
  ASSERT_TRUE(PressKey(game, "Escape"));
  ASSERT_EQ(WaitForGameExit(&game, 20000), 0);

  // Onto the mesa (y 60), facing east along it.
  ASSERT_TRUE(WriteGameFile(game, "mods/Mesa/mod.ini", "Name=Mesa start\n"));
  ASSERT_TRUE(WriteGameFile(game, "mods/Mesa/Data/Levels/TestZone/Act1.ini",
                            "[Start]\nX = 520\nY = 60\nZ = -50\nYaw = -1.5707964\n[Objects]\nRing1 = 560, 65, -50\n"));
  ASSERT_TRUE(WriteGameFile(game, "mods/modconfig.ini", "[mods]\nMesa=true\n"));
  ASSERT_TRUE(LaunchGame(&game));
  ASSERT_TRUE(FindGameWindow(&game));
  Screenshot moved;
  ShootSettled(&moved);
  Pause(1000);
  Screenshot later;
  ASSERT_TRUE(TakeScreenshot(game, &later));
  const int pixels = moved.width * moved.height;
  EXPECT_GT(CountDifferentPixels(plain, moved), pixels / 5);
  EXPECT_LT(CountDifferentPixels(moved, later), pixels / 10) << "the player does not stand on the mesa";
}

}  // namespace
