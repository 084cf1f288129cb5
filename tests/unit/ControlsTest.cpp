// Key remapping through the [Controls] section of settings.ini: what is read,
// what falls back to a default, and what is written back at exit.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScratchFolder.h"
#include "config/Controls.h"
#include "config/Userdata.h"
#include "platform/Input.h"
#include "world/Player.h"

namespace {

const char WINDOW_PART[] =
    "[Game]\nSkipStartMenu=true\n\n[Window]\nFullScreen=false\nBorderless=false\n"
    "VSync=true\nWindowScale=2\nScreenWidth=320\nRefreshRate=30\n";

int32_t InputData::*const FIELDS[INPUT_BUTTON_COUNT] = {
    &InputData::left,     &InputData::right,     &InputData::up,   &InputData::down, &InputData::enter,
    &InputData::leftCtrl, &InputData::leftShift, &InputData::keyZ, &InputData::keyX,
};

class ControlsTest : public ::testing::Test {
 protected:
  uint8_t state[512];
  ScratchFolder folder;
  void SetUp() override {
    memset(state, 0, sizeof(state));
    keys = state;
  }
  void ReadSettingsFile(const std::string& controls) {
    WriteTestFile("settings.ini", std::string(WINDOW_PART) + controls);
    InitUserdata();
  }
  // One frame of the main game's input: does the player jump?
  bool JumpsWith(SDL_Scancode held) {
    memset(state, 0, sizeof(state));
    memset(InputPress, 0, sizeof(InputPress));
    state[held] = 1;
    ProcessPlayerInput();
    bool jumped = Player[PNumber].jumpPressed == 1;
    state[held] = 0;
    ProcessPlayerInput();
    return jumped;
  }
};

TEST_F(ControlsTest, ARemappedJumpJumpsAndTheOldKeyNoLongerDoes) {
  EXPECT_TRUE(JumpsWith(SDL_SCANCODE_LCTRL));
  EXPECT_FALSE(JumpsWith(SDL_SCANCODE_SPACE));
  ReadSettingsFile("\n[Controls]\nJump=Space\n");
  EXPECT_TRUE(JumpsWith(SDL_SCANCODE_SPACE));
  EXPECT_FALSE(JumpsWith(SDL_SCANCODE_LCTRL));
  // The rest of the file was read as always.
  EXPECT_EQ(Settings.refreshRate, 30);
}

TEST_F(ControlsTest, EveryButtonTakesTheKeyItsEntryNames) {
  ReadSettingsFile(
      "\n[Controls]\nLeft=A\nRight=D\nUp=W\nDown=S\nEnter=Space\nJump=K\nDebug=Tab\n"
      "CameraLeft=Q\nCameraRight=E\n");
  const SDL_Scancode expected[INPUT_BUTTON_COUNT] = {
      SDL_SCANCODE_A, SDL_SCANCODE_D,   SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_SPACE,
      SDL_SCANCODE_K, SDL_SCANCODE_TAB, SDL_SCANCODE_Q, SDL_SCANCODE_E,
  };
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) {
    EXPECT_EQ(Controls.scancodes[i], expected[i]) << ButtonSettingNames[i];
    // And the button reads that key, and only that one.
    memset(state, 0, sizeof(state));
    state[expected[i]] = 1;
    InputData data = {};
    CheckInput(&data);
    for (int j = 0; j < INPUT_BUTTON_COUNT; j++)
      EXPECT_EQ(data.*FIELDS[j], i == j ? 1 : 0) << "key of " << ButtonSettingNames[i] << ", field " << j;
  }
}

TEST_F(ControlsTest, UnknownNamesAndDuplicatesFallBackToTheDefaults) {
  const struct {
    const char* controls;
    int button;
    int expected;
  } cases[] = {
      // SDL knows no such key: the default stays, the other entries still count.
      {"Jump=Nonsense\nDebug=Tab\n", 5, SDL_SCANCODE_LCTRL},
      {"Jump=Nonsense\nDebug=Tab\n", 6, SDL_SCANCODE_TAB},
      {"Jump=\n", 5, SDL_SCANCODE_LCTRL},
      // SDL's names are not case-sensitive.
      {"Jump=left ALT\n", 5, SDL_SCANCODE_LALT},
      // A key written for two buttons goes to the first in button order.
      {"Jump=Space\nEnter=Space\n", 4, SDL_SCANCODE_SPACE},
      {"Jump=Space\nEnter=Space\n", 5, SDL_SCANCODE_LCTRL},
      // A key written for a button that another keeps by default acts for both.
      {"Jump=Z\n", 5, SDL_SCANCODE_Z},
      {"Jump=Z\n", 7, SDL_SCANCODE_Z},
      // Entry names are exact, as every settings key is.
      {"jump=Space\n", 5, SDL_SCANCODE_LCTRL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controls);
    ReadSettingsFile(std::string("\n[Controls]\n") + c.controls);
    EXPECT_EQ(Controls.scancodes[c.button], c.expected);
  }
}

TEST_F(ControlsTest, PadEntriesNameAButtonOrNone) {
  ReadSettingsFile("\n[Controls]\nPadA=None\nPadY=Enter\nPadB=Bogus\nPadLeftTrigger=debug\n");
  EXPECT_EQ(Controls.padButtons[SDL_CONTROLLER_BUTTON_A], PAD_NONE);
  EXPECT_EQ(Controls.padButtons[SDL_CONTROLLER_BUTTON_Y], 4);
  EXPECT_EQ(Controls.padButtons[SDL_CONTROLLER_BUTTON_B], DefaultControls.padButtons[SDL_CONTROLLER_BUTTON_B]);
  EXPECT_EQ(Controls.padButtons[PAD_LEFT_TRIGGER], 6);
  // Every other pad control keeps its default.
  for (int i = 0; i < PAD_CONTROL_COUNT; i++) {
    if (i == SDL_CONTROLLER_BUTTON_A || i == SDL_CONTROLLER_BUTTON_Y || i == PAD_LEFT_TRIGGER) continue;
    EXPECT_EQ(Controls.padButtons[i], DefaultControls.padButtons[i]) << PadSettingNames[i];
  }
}

TEST_F(ControlsTest, ReadingAgainStartsFromTheDefaults) {
  ReadSettingsFile("\n[Controls]\nJump=Space\nPadA=None\n");
  ReadSettingsFile("");
  EXPECT_EQ(memcmp(&Controls, &DefaultControls, sizeof(Controls)), 0);
}

TEST_F(ControlsTest, TheFirstRunFileHasNoControlsAndGetsNoneAtExit) {
  InitUserdata();
  EXPECT_EQ(ReadTestFile("settings.ini"),
            "\n[Game]\nSkipStartMenu=true\n\n[Window]\nFullScreen=false\nBorderless=false\n"
            "VSync=true\nWindowScale=2\nScreenWidth=320\nRefreshRate=60\n");
  EXPECT_EQ(memcmp(&Controls, &DefaultControls, sizeof(Controls)), 0);
  WriteSettings();
  EXPECT_EQ(ReadTestFile("settings.ini").find("Controls"), std::string::npos);
}

TEST_F(ControlsTest, AControlsSectionComesBackUnchangedAtExit) {
  // Unknown names and keys, duplicates and odd spacing included: the user's
  // entries are theirs, and come back as they wrote them.
  const std::string controls =
      "[Controls]\nJump=Space\nEnter=Space\nCameraLeft=Nonsense\nPadA=None\nPadStart=Enter\n"
      "Jmup=K\nDebug=Left Shift\n";
  ReadSettingsFile("\n" + controls);
  WriteSettings();
  std::string written = ReadTestFile("settings.ini");
  size_t at = written.find("\n[Controls]\n");
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_EQ(written.substr(at + 1), controls);
  EXPECT_NE(written.find("; Determines the target FPS\nRefreshRate=30\n\n[Controls]"), std::string::npos) << written;

  // A section written first in the file comes back after the others, the same.
  WriteTestFile("settings.ini", controls + "\n" + WINDOW_PART);
  InitUserdata();
  WriteSettings();
  written = ReadTestFile("settings.ini");
  at = written.find("\n[Controls]\n");
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_EQ(written.substr(at + 1), controls);
}

TEST_F(ControlsTest, KeyNamesAreSdlKeyNames) {
  EXPECT_EQ(FindKeyScancode("Left Ctrl"), SDL_SCANCODE_LCTRL);
  EXPECT_EQ(FindKeyScancode("Return"), SDL_SCANCODE_RETURN);
  EXPECT_EQ(FindKeyScancode("Z"), SDL_SCANCODE_Z);
  EXPECT_EQ(FindKeyScancode("z"), SDL_SCANCODE_Z);
  EXPECT_EQ(FindKeyScancode("Keypad 8"), SDL_SCANCODE_KP_8);
  EXPECT_EQ(FindKeyScancode("F5"), SDL_SCANCODE_F5);
  EXPECT_EQ(FindKeyScancode("Enter"), 0);  // SDL calls it Return
  EXPECT_EQ(FindKeyScancode(""), 0);
  EXPECT_EQ(FindKeyScancode("NoSuchKey"), 0);
  // The names SDL gives the default keys read back as those keys.
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) {
    const char* name = SDL_GetScancodeName((SDL_Scancode)DefaultControls.scancodes[i]);
    EXPECT_EQ(FindKeyScancode(name), DefaultControls.scancodes[i]) << name;
  }
}

}  // namespace
