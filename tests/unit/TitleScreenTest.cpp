// Frame-by-frame traces of the title screen, driven through a test-owned
// keyboard-state array. No GL context exists here: the drawing calls reach
// no picture, and the tests look at the title screen's state.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "frontend/TitleScreen.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Zone.h"

namespace {

const char* const ZONE_FILE =
    "SELECT ZONE^\r\n"
    "GROUP ONE^^^1^\r\n"
    "ZONE A^TestZone^1^0^\r\n"
    "ZONE B^TestZone^2^0^\r\n"
    "ZONE C^TestZone^3^0^\r\n"
    "GROUP TWO^^^1^\r\n"
    "ZONE D^TestZone^1^0^\r\n"
    "ZONE E^TestZone^2^0^\r\n"
    "ZONE F^TestZone^3^0^\r\n"
    "GROUP THREE^^^1^\r\n"
    "ZONE G^TestZone^1^0^\r\n"
    "ZONE H^TestZone^2^0^\r\n"
    "ZONE I^TestZone^3^0^\r\n"
    "ZONE J^TestZone^1^0^\r\n"
    "ZONE K^TestZone^2^0^\r\n"
    "ZONE L^TestZone^3^0^\r\n";  // 16 lines

std::vector<int> GlyphsOf(const std::string& text) {
  std::vector<int> out;
  for (char c : text) out.push_back(ConvertGlyph(c));
  return out;
}

std::vector<int> Line(int index) {
  if (index < 0 || index >= TitleMenu.count) return {-1};
  const TextMenuItem& item = TitleMenu.items[index];
  return std::vector<int>(item.text, item.text + item.length);
}

std::vector<std::vector<int>> Lines() {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < TitleMenu.count; ++i) out.push_back(Line(i));
  return out;
}

std::vector<std::vector<int>> LinesOf(const std::vector<std::string>& texts) {
  std::vector<std::vector<int>> out;
  for (const std::string& t : texts) out.push_back(GlyphsOf(t));
  return out;
}

class TitleScreenTest : public ::testing::Test {
 protected:
  uint8_t state[512];
  DataFolder folder;

  void SetUp() override {
    memset(state, 0, sizeof(state));
    keys = state;
    WriteTestFile("Data/Title/Zones.mdf", ZONE_FILE);
    WriteTestFile("Data/Title/Characters.mdf", "SELECT CHARACTER^\r\nDRAVO^\r\n");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ProcessTitleScreen();
  }
  // One press: held for a frame, then released for a frame.
  void Press(SDL_Scancode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      state[key] = 1;
      Frames(1);
      state[key] = 0;
      Frames(1);
    }
  }
  // From the start of an intro to the main menu.
  void PlayIntroAndTitle() {
    Frames(240);
    ASSERT_EQ(TitleScreenMode, TITLE_SCENE);
    Frames(180);
    ASSERT_EQ(TitleScreenMode, TITLE_MAIN_MENU);
  }
  void OpenDebugMenu() {
    PlayIntroAndTitle();
    Press(SDL_SCANCODE_DOWN, 3);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TitleScreenMode, TITLE_DEBUG_MENU);
  }
  void OpenZoneList() {
    PlayIntroAndTitle();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TitleScreenMode, TITLE_CHARACTER_MENU);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TitleScreenMode, TITLE_ZONE_MENU);
  }
};

const std::vector<std::string> DEBUG_MAIN_MENU = {"NEW GAME", "CONTINUE GAME", "DEBUG OPTIONS", "EXIT GAME"};
const std::vector<std::string> PLAIN_MAIN_MENU = {"STANDING", "WAITING", "WALKING"};

}  // namespace

TEST_F(TitleScreenTest, IntroThenTitleThenMainMenu) {
  Frames(239);
  EXPECT_EQ(TitleScreenMode, TITLE_INTRO);
  EXPECT_EQ(TtlTime, 239);
  Frames(1);
  EXPECT_EQ(TitleScreenMode, TITLE_SCENE);
  EXPECT_EQ(TtlTime, 0);
  EXPECT_EQ(DraX, 130.0f);
  EXPECT_EQ(SYspeed, -2.0f);
  EXPECT_EQ(Lines(), LinesOf(DEBUG_MAIN_MENU));
  EXPECT_EQ(TitleMenu.alignment, 2);
  EXPECT_EQ(TitleMenu.highlightMode, 1);
  Frames(179);
  EXPECT_EQ(TitleScreenMode, TITLE_SCENE);
  Frames(1);
  EXPECT_EQ(TitleScreenMode, TITLE_MAIN_MENU);
  EXPECT_EQ(TtlTime, 0);
  // The main menu waits: its time does not run.
  Frames(500);
  EXPECT_EQ(TitleScreenMode, TITLE_MAIN_MENU);
  EXPECT_EQ(TtlTime, 0);
}

// The sequence's entries in key order: right, down, left, up, twice.
const SDL_Scancode CODE[8] = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP,
                              SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP};

TEST_F(TitleScreenTest, HiddenSequenceSwitchesTheMainMenu) {
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(CodePos, i);
    EXPECT_EQ(DebugEnabled, 1);
    Press(CODE[i]);
  }
  EXPECT_EQ(DebugEnabled, 0);
  EXPECT_EQ(CodePos, 0);
  Frames(240 - TtlTime);
  EXPECT_EQ(Lines(), LinesOf(PLAIN_MAIN_MENU));

  // Typed again in a later intro, it brings the four lines back.
  Frames(180);
  ResetTitleScreen();
  for (SDL_Scancode key : CODE) Press(key);
  EXPECT_EQ(DebugEnabled, 1);
  Frames(240 - TtlTime);
  EXPECT_EQ(Lines(), LinesOf(DEBUG_MAIN_MENU));
}

TEST_F(TitleScreenTest, WrongKeyStartsTheSequenceOver) {
  Press(CODE[0]);
  Press(CODE[1]);
  Press(CODE[2]);
  ASSERT_EQ(CodePos, 3);
  // The first entry's key is wrong here, and does not count as a first entry.
  Press(CODE[0]);
  EXPECT_EQ(CodePos, 0);
  Press(CODE[0]);
  EXPECT_EQ(CodePos, 1);
  // A key held over frames counts once.
  state[CODE[1]] = 1;
  Frames(5);
  state[CODE[1]] = 0;
  Frames(1);
  EXPECT_EQ(CodePos, 2);
  // Keys outside the intro are not read by the sequence.
  Frames(240);
  for (SDL_Scancode key : CODE) Press(key);
  EXPECT_EQ(DebugEnabled, 1);
  EXPECT_EQ(CodePos, 2);
}

TEST_F(TitleScreenTest, EnterOnEachMainMenuLine) {
  struct Case {
    bool debugMenu;  // the four-line menu
    int line;
    int mode;
  } cases[] = {
      {true, 0, TITLE_CHARACTER_MENU},  {true, 1, TITLE_CONTINUE},        {true, 2, TITLE_CHARACTER_MENU},
      {true, 3, TITLE_DEBUG_MENU},      {false, 0, TITLE_CHARACTER_MENU}, {false, 1, TITLE_CONTINUE},
      {false, 2, TITLE_CHARACTER_MENU}, {false, 3, TITLE_CHARACTER_MENU},  // no line 3: stays on 2
  };
  for (const Case& c : cases) {
    TitleScreenMode = TITLE_INTRO;
    TtlTime = 0;
    DebugEnabled = c.debugMenu ? 1 : 0;
    PlayIntroAndTitle();
    Press(SDL_SCANCODE_DOWN, c.line);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TitleScreenMode, c.mode) << c.debugMenu << " line " << c.line;
    if (c.mode == TITLE_CHARACTER_MENU) {
      EXPECT_EQ(Lines(), LinesOf({"SELECT CHARACTER", "DRAVO"}));
      EXPECT_EQ(TitleMenu.alignment, 0);
    }
    if (c.mode == TITLE_CONTINUE) {
      // A dead end: nothing is read any more.
      Press(SDL_SCANCODE_RETURN, 3);
      Press(SDL_SCANCODE_UP, 3);
      EXPECT_EQ(TitleScreenMode, TITLE_CONTINUE);
    }
  }
}

TEST_F(TitleScreenTest, UpAndDownStopAtTheEnds) {
  PlayIntroAndTitle();
  Press(SDL_SCANCODE_UP);
  EXPECT_EQ(TitleMenu.selection, 0);
  Press(SDL_SCANCODE_DOWN, 10);
  EXPECT_EQ(TitleMenu.selection, 3);
  Press(SDL_SCANCODE_UP);
  EXPECT_EQ(TitleMenu.selection, 2);
}

TEST_F(TitleScreenTest, MainMenuAnimationSpeedWraps) {
  PlayIntroAndTitle();
  state[SDL_SCANCODE_LEFT] = 1;
  Frames(1);
  EXPECT_FLOAT_EQ(SAnimationSpeed, 6.2831855f);
  Frames(10);
  EXPECT_NEAR(SAnimationSpeed, 6.2831855f - 0.2f, 1e-4);
  state[SDL_SCANCODE_LEFT] = 0;
  state[SDL_SCANCODE_RIGHT] = 1;
  Frames(11);
  EXPECT_EQ(SAnimationSpeed, 0.0f);
}

TEST_F(TitleScreenTest, CharacterListLeadsToZoneListAndEnterStartsTheGame) {
  // The chosen zone's level (line 4: TestZone, act 3) is there to be played.
  WriteTestFile("Data/Levels/TestZone/Act3.lmf", GetLevelBytes(MakeFlatLevel(2, 3, -50, -50)));
  OpenZoneList();
  EXPECT_EQ(TitleMenu.count, 16);
  EXPECT_EQ(TitleMenu.alignment, 1);
  EXPECT_EQ(TitleMenu.highlightMode, 3);
  EXPECT_EQ(GameMode, 0);
  Press(SDL_SCANCODE_DOWN, 4);
  state[SDL_SCANCODE_RETURN] = 1;
  Frames(1);
  EXPECT_EQ(GameMode, 1);
  EXPECT_EQ(TitleScreenMode, TITLE_ZONE_MENU);
  EXPECT_EQ(LevelModel.columns, 3);
  EXPECT_STREQ(LoadedZoneAct, "3");
  ReleaseLoadedLevel();
}

// A zone whose level is missing keeps the title screen and the loaded level,
// and says so for three seconds; a heading line plays the loaded level.
TEST_F(TitleScreenTest, AZoneWithoutItsLevelStaysOnTheListAndSaysSo) {
  OpenZoneList();
  Press(SDL_SCANCODE_DOWN, 3);  // ZONE B: TestZone, act 2, not there
  state[SDL_SCANCODE_RETURN] = 1;
  Frames(1);
  state[SDL_SCANCODE_RETURN] = 0;
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(TitleScreenMode, TITLE_ZONE_MENU);
  EXPECT_STREQ(LoadedZoneAct, "1");
  EXPECT_GT(ZoneMessageTimer, 170);
  Frames(200);
  EXPECT_EQ(ZoneMessageTimer, 0);
  Press(SDL_SCANCODE_UP, 2);  // GROUP ONE
  state[SDL_SCANCODE_RETURN] = 1;
  Frames(1);
  EXPECT_EQ(GameMode, 1);
  EXPECT_STREQ(LoadedZoneAct, "1");
}

TEST_F(TitleScreenTest, ZoneListMarksTheHeadingAboveTheCursor) {
  OpenZoneList();
  struct Step {
    int downs;
    int selection, marked;
  } steps[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 1}, {2, 5, 5}, {3, 8, 5}, {1, 9, 9}, {6, 15, 9}};
  for (const Step& s : steps) {
    Press(SDL_SCANCODE_DOWN, s.downs);
    EXPECT_EQ(TitleMenu.selection, s.selection);
    EXPECT_EQ(TitleMenu.marked, s.marked) << "at line " << s.selection;
  }
  // Back on the title line, no heading lies at or above it: the mark stays.
  Press(SDL_SCANCODE_UP, 15);
  EXPECT_EQ(TitleMenu.selection, 0);
  EXPECT_EQ(TitleMenu.marked, 1);
}

TEST_F(TitleScreenTest, ZoneListScrollsOneUnitAFrame) {
  OpenZoneList();
  // 16 lines: the scroll stops at 16 * 10 - 130 = 30.
  Press(SDL_SCANCODE_DOWN, 15);
  EXPECT_EQ(TitleMenu.selection, 15);
  int before = SMenuY2;
  Frames(1);
  EXPECT_EQ(SMenuY2, before + 1);
  Frames(100);
  EXPECT_EQ(SMenuY2, 30);

  // Back to line 0 at once: the scroll runs back while the cursor is below
  // line 0, and stops one step early once it is on line 0.
  state[SDL_SCANCODE_UP] = 1;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    state[SDL_SCANCODE_UP] = !state[SDL_SCANCODE_UP];
  }
  state[SDL_SCANCODE_UP] = 0;
  Frames(1);
  ASSERT_EQ(TitleMenu.selection, 0);
  int stopped = SMenuY2;
  EXPECT_GT(stopped, 0);
  Frames(100);
  EXPECT_EQ(SMenuY2, stopped);
  // One line down, and it runs back to 0.
  Press(SDL_SCANCODE_DOWN);
  Frames(100);
  EXPECT_EQ(SMenuY2, 0);
}

TEST_F(TitleScreenTest, DebugMenuCursorTogglesAndNumbers) {
  OpenDebugMenu();
  EXPECT_EQ(TitleMenu.count, 12);
  EXPECT_EQ(Line(0), GlyphsOf("DEBUG MENU"));
  EXPECT_EQ(Line(3), GlyphsOf("ALL ZONES eOFFe"));
  EXPECT_EQ(Line(5), GlyphsOf("DEBUG MODE eONe "));
  EXPECT_EQ(Line(7), GlyphsOf("PLAY SPECIAL STAGE e00e"));
  EXPECT_EQ(Line(9), GlyphsOf("SOUND TEST e00e"));
  EXPECT_EQ(Line(11), GlyphsOf("eEXITe"));
  EXPECT_EQ(Line(2), GlyphsOf(" "));
  EXPECT_EQ(TitleMenu.marked, 3);
  EXPECT_EQ(TitleMenu.selection, 0);

  // The cursor steps over the odd lines and stops at both ends.
  Press(SDL_SCANCODE_UP);
  EXPECT_EQ(TitleMenu.marked, 3);
  for (int expected : {5, 7, 9, 11, 11}) {
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(TitleMenu.marked, expected);
  }
  Press(SDL_SCANCODE_UP, 4);
  EXPECT_EQ(TitleMenu.marked, 3);

  // Toggles rewrite their lines.
  Press(SDL_SCANCODE_LEFT);
  EXPECT_EQ(AllStages, 1);
  EXPECT_EQ(Line(3), GlyphsOf("ALL ZONES eONe "));
  Press(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(AllStages, 0);
  EXPECT_EQ(Line(3), GlyphsOf("ALL ZONES eOFFe"));
  Press(SDL_SCANCODE_DOWN);
  Press(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(DebugMode, 0);
  EXPECT_EQ(Line(5), GlyphsOf("DEBUG MODE eOFFe"));

  // Numbers count 0..99 and show as two digits between the brackets.
  Press(SDL_SCANCODE_DOWN);
  Press(SDL_SCANCODE_LEFT);
  EXPECT_EQ(SStageNo, 0);
  Press(SDL_SCANCODE_RIGHT, 5);
  EXPECT_EQ(SStageNo, 5);
  EXPECT_EQ(Line(7), GlyphsOf("PLAY SPECIAL STAGE e05e"));
  // Left and right in one frame both apply, left first.
  state[SDL_SCANCODE_LEFT] = state[SDL_SCANCODE_RIGHT] = 1;
  Frames(1);
  state[SDL_SCANCODE_LEFT] = state[SDL_SCANCODE_RIGHT] = 0;
  Frames(1);
  EXPECT_EQ(SStageNo, 5);
  Press(SDL_SCANCODE_DOWN);
  Press(SDL_SCANCODE_RIGHT, 120);
  EXPECT_EQ(MusicNo, 99);
  EXPECT_EQ(Line(9), GlyphsOf("SOUND TEST e99e"));
  Press(SDL_SCANCODE_LEFT, 2);
  EXPECT_EQ(Line(9), GlyphsOf("SOUND TEST e97e"));

  // Enter does nothing but on the exit line, which plays the intro again.
  Press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(TitleScreenMode, TITLE_DEBUG_MENU);
  Press(SDL_SCANCODE_DOWN);
  Press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(TitleScreenMode, TITLE_INTRO);

  // Coming back shows 00 whatever is stored; one press of right shows 06.
  PlayIntroAndTitle();
  Press(SDL_SCANCODE_DOWN, 3);
  Press(SDL_SCANCODE_RETURN);
  ASSERT_EQ(TitleScreenMode, TITLE_DEBUG_MENU);
  EXPECT_EQ(Line(7), GlyphsOf("PLAY SPECIAL STAGE e00e"));
  EXPECT_EQ(Line(5), GlyphsOf("DEBUG MODE eOFFe"));
  EXPECT_EQ(SStageNo, 5);
  Press(SDL_SCANCODE_DOWN, 2);
  Press(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(Line(7), GlyphsOf("PLAY SPECIAL STAGE e06e"));
}

TEST_F(TitleScreenTest, LogoGlide) {
  Frames(240);
  std::vector<float> depths;
  for (int i = 0; i < 180; ++i) {
    float before = DraZ;
    Frames(1);
    if (DraZ != before) depths.push_back(DraZ);
  }
  EXPECT_EQ(depths.size(), 77u);
  EXPECT_NEAR(DraZ, 23.03f, 0.01f);
  // The main menu keeps the logo where it stopped.
  Frames(100);
  EXPECT_NEAR(DraZ, 23.03f, 0.01f);

  // The depth is never reset: a second visit glides on from there.
  ResetTitleScreen();
  PlayIntroAndTitle();
  EXPECT_NEAR(DraZ, -23.94f, 0.01f);
}

// Empty or missing lists draw nothing, and their keys do no harm.
TEST_F(TitleScreenTest, EmptyListsAreHarmless) {
  for (bool missing : {false, true}) {
    TitleScreenMode = TITLE_INTRO;
    TtlTime = 0;
    GameMode = 0;
    if (missing) {
      std::remove("Data/Title/Characters.mdf");
      std::remove("Data/Title/Zones.mdf");
    } else {
      WriteTestFile("Data/Title/Characters.mdf", "");
      WriteTestFile("Data/Title/Zones.mdf", "NO LINE FEEDS^\r");
    }
    PlayIntroAndTitle();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TitleScreenMode, TITLE_CHARACTER_MENU);
    EXPECT_EQ(TitleMenu.count, 0);
    Press(SDL_SCANCODE_DOWN, 3);
    Press(SDL_SCANCODE_UP, 3);
    EXPECT_EQ(TitleMenu.selection, 0);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TitleScreenMode, TITLE_ZONE_MENU);
    EXPECT_EQ(TitleMenu.count, 0);
    Press(SDL_SCANCODE_DOWN, 3);
    Frames(50);
    EXPECT_EQ(TitleMenu.selection, 0);
    EXPECT_EQ(SMenuY2, 0);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(GameMode, 1);
  }
}
