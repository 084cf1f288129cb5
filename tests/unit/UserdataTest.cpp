#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "ScratchFolder.h"
#include "config/Userdata.h"
#include "platform/Drawing.h"

namespace {

const char FIRST_RUN_FILE[] =
    "\n[Game]\nSkipStartMenu=true\n\n[Window]\nFullScreen=false\nBorderless=false\n"
    "VSync=true\nWindowScale=2\nScreenWidth=320\nRefreshRate=60\n";

// The file written at exit, for the given values in file order.
std::string CommentedFile(const char* skip, const char* full, const char* border, const char* vsync, const char* scale,
                          const char* width, const char* rate) {
  return std::string("\n[Game]\n; If set to true, disables the start menu\nSkipStartMenu=") + skip +
         "\n\n[Window]\n; Determines if the window will be fullscreen or not\nFullScreen=" + full +
         "\n; Determines if the window will be borderless or not\nBorderless=" + border +
         "\n; Determines if VSync will be active or not\nVSync=" + vsync +
         "\n; How big the window will be\nWindowScale=" + scale +
         "\n; How wide the base screen will be in pixels\nScreenWidth=" + width +
         "\n; Determines the target FPS\nRefreshRate=" + rate + "\n";
}

}  // namespace

TEST(Userdata, FirstRunCreatesDefaultsAndExitAddsComments) {
  ScratchFolder folder;
  InitUserdata();
  EXPECT_EQ(ReadTestFile("settings.ini"), FIRST_RUN_FILE);
  EXPECT_TRUE(Settings.skipStartMenu);
  EXPECT_TRUE(Settings.skipStartMenuSaved);
  EXPECT_FALSE(Settings.fullScreen);
  EXPECT_FALSE(Settings.borderless);
  EXPECT_TRUE(Settings.vSync);
  EXPECT_EQ(Settings.windowScale, 2);
  EXPECT_EQ(Settings.screenWidth, 320);
  EXPECT_EQ(Settings.refreshRate, 60);
  EXPECT_EQ(SCREEN_XSIZE, 320);
  EXPECT_STREQ(gamePath, "");
  EXPECT_STREQ(modsPath, "");

  WriteSettings();
  EXPECT_EQ(ReadTestFile("settings.ini"), CommentedFile("true", "false", "false", "true", "2", "320", "60"));
  EXPECT_EQ(ReadTestFile("settings.ini.tmp"), "<missing>");

  // The commented file reads back to the same settings.
  InitUserdata();
  EXPECT_TRUE(Settings.skipStartMenu);
  EXPECT_TRUE(Settings.vSync);
  EXPECT_EQ(Settings.refreshRate, 60);
}

TEST(Userdata, PartialFileTakesMissingKeyValuesAndGetsEveryKeyBack) {
  ScratchFolder folder;
  WriteTestFile("settings.ini", "[Window]\nFullScreen=true\n");
  InitUserdata();
  EXPECT_EQ(ReadTestFile("settings.ini"), "[Window]\nFullScreen=true\n");  // not repaired on start
  EXPECT_TRUE(Settings.fullScreen);
  EXPECT_FALSE(Settings.vSync);
  EXPECT_FALSE(Settings.skipStartMenu);
  EXPECT_FALSE(Settings.skipStartMenuSaved);
  EXPECT_FALSE(Settings.borderless);
  EXPECT_EQ(Settings.windowScale, 2);
  EXPECT_EQ(Settings.screenWidth, 320);
  EXPECT_EQ(Settings.refreshRate, 60);

  WriteSettings();
  EXPECT_EQ(ReadTestFile("settings.ini"), CommentedFile("false", "true", "false", "false", "2", "320", "60"));
}

TEST(Userdata, KeysAreExactAndCaseSensitive) {
  ScratchFolder folder;
  struct Case {
    const char* file;
    bool vSync;
  };
  const Case cases[] = {
      {"[Window]\nVSync=true\n", true},  {"[Window]\nvsync=true\n", false}, {"[Window]\nVSync = true\n", false},
      {"[window]\nVSync=true\n", false}, {"VSync=true\n", false},           {"[Window]\nVSync=TRUE\n", true},
      {"[Window]\nVSync=yes\n", false},
  };
  for (const Case& c : cases) {
    WriteTestFile("settings.ini", c.file);
    InitUserdata();
    EXPECT_EQ(Settings.vSync, c.vSync) << c.file;
  }
}

TEST(Userdata, ScreenWidthSetsTheBaseWidth) {
  ScratchFolder folder;
  WriteTestFile("settings.ini", "[Window]\nScreenWidth=400\n");
  InitUserdata();
  EXPECT_EQ(Settings.screenWidth, 400);
  EXPECT_EQ(SCREEN_XSIZE, 400);
  EXPECT_EQ(Settings.windowScale, 2);
}

TEST(Userdata, SizesAndRateAtOrBelowZeroRunOnDefaultsButKeepTheUsersNumbers) {
  ScratchFolder folder;
  WriteTestFile("settings.ini", "[Game]\nSkipStartMenu=1\n[Window]\nWindowScale=0\nScreenWidth=-5\nRefreshRate=abc\n");
  InitUserdata();
  EXPECT_EQ(Settings.windowScale, 2);
  EXPECT_EQ(Settings.screenWidth, 320);
  EXPECT_EQ(SCREEN_XSIZE, 320);
  EXPECT_EQ(Settings.refreshRate, 60);  // "abc" reads as 0

  // A mod may force the skip; the user's own choice is what is written.
  Settings.skipStartMenu = false;
  WriteSettings();
  // "abc" is no number: the user's text goes back as it was.
  EXPECT_EQ(ReadTestFile("settings.ini"), CommentedFile("true", "false", "false", "false", "0", "-5", "abc"));
}

TEST(Userdata, KillWhileWritingLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string old = "[Window]\nFullScreen=true\nScreenWidth=400\n";
  WriteTestFile("settings.ini", old);

  // The child is killed by the file-size signal part-way through the write.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    InitUserdata();
    rlimit tiny;
    getrlimit(RLIMIT_FSIZE, &tiny);
    tiny.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &tiny);
    signal(SIGXFSZ, SIG_DFL);
    WriteSettings();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadTestFile("settings.ini"), old);

  // The next run reads the old settings and writes over the leftover temporary.
  InitUserdata();
  EXPECT_EQ(SCREEN_XSIZE, 400);
  WriteSettings();
  EXPECT_EQ(ReadTestFile("settings.ini"), CommentedFile("false", "true", "false", "false", "2", "400", "60"));
}

// Absurd numbers never reach the game as they are, and the file keeps what the
// user wrote, text and all.
TEST(Userdata, AbsurdNumbersRunOnSoundValuesAndGoBackAsWritten) {
  ScratchFolder folder;
  struct Case {
    const char* text;
    int scale;  // what the game takes for WindowScale (the window is fitted later)
    int width;
    int rate;
  };
  const Case cases[] = {
      {"0", 2, 320, 60},
      {"-1", 2, 320, 60},
      {"-2147483648", 2, 320, 60},
      {"1", 1, 1, 1},
      {"100000", 100000, 100000, 100000},
      {"10000000", 10000000, 10000000, 10000000},
      {"2147483647", 2147483647, 2147483647, 2147483647},
      {"2147483648", 2, 320, 60},  // one past 32 bits
      {"9999999999", 2, 320, 60},  // ten digits
      {"-9999999999", 2, 320, 60},
      {"99999999999999999999999", 2, 320, 60},  // past even a long
      {"abc", 2, 320, 60},
      {"  ", 2, 320, 60},
      {"3x", 3, 3, 3},  // a number followed by text reads as the number
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    WriteTestFile("settings.ini",
                  "[Window]\nWindowScale=" + text + "\nScreenWidth=" + text + "\nRefreshRate=" + text + "\n");
    InitUserdata();
    EXPECT_EQ(Settings.windowScale, c.scale) << c.text;
    EXPECT_EQ(Settings.screenWidth, c.width) << c.text;
    EXPECT_EQ(SCREEN_XSIZE, c.width) << c.text;
    EXPECT_EQ(Settings.refreshRate, c.rate) << c.text;
    WriteSettings();
    // "3x" is read as 3 and so written as 3; everything else as it was.
    std::string back = text == "3x" ? "3" : text;
    EXPECT_EQ(ReadTestFile("settings.ini"),
              CommentedFile("false", "false", "false", "false", back.c_str(), back.c_str(), back.c_str()))
        << c.text;
  }
}

// [Game] HUD switches the main game's HUD; it is on when the key is absent,
// and written back (with its comment, after SkipStartMenu) only when the
// user's file holds it, so the first run's file and a file without it stay
// as they were.
TEST(Userdata, HudKeyIsReadWhenPresentAndWrittenBackOnlyThen) {
  struct Case {
    const char* file;  // nullptr: no file, the first run
    bool hud;
    const char* written;  // the [Game] section written at exit
  } cases[] = {
      {nullptr, true, "SkipStartMenu=true\n\n"},
      {"[Game]\nSkipStartMenu=true\n", true, "SkipStartMenu=true\n\n"},
      {"[Game]\nHUD=false\n", false,
       "SkipStartMenu=false\n; If set to false, hides the rings, clock and pause text\nHUD=false\n\n"},
      {"[Game]\nHUD=true\nSkipStartMenu=true\n", true,
       "SkipStartMenu=true\n; If set to false, hides the rings, clock and pause text\nHUD=true\n\n"},
      {"[Game]\nHUD=off\n", false,  // a bool other than true or 1 reads as false
       "SkipStartMenu=false\n; If set to false, hides the rings, clock and pause text\nHUD=false\n\n"},
      {"[Window]\nHUD=false\n", true, "SkipStartMenu=false\n\n"},  // only in [Game]
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (c.file) WriteTestFile("settings.ini", c.file);
    InitUserdata();
    EXPECT_EQ(Settings.hud, c.hud) << (c.file ? c.file : "first run");
    if (!c.file) { EXPECT_EQ(ReadTestFile("settings.ini"), FIRST_RUN_FILE); }
    WriteSettings();
    std::string written = ReadTestFile("settings.ini");
    std::string game = "\n[Game]\n; If set to true, disables the start menu\n" + std::string(c.written);
    EXPECT_EQ(written.substr(0, game.size()), game) << (c.file ? c.file : "first run");
    EXPECT_EQ(written.find("HUD") != std::string::npos, std::string(c.written).find("HUD") != std::string::npos);
  }
}
