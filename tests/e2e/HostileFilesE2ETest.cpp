// The real game against hostile settings and files: absurd sizes and rates
// start it in a window that fits the screen (Xvfb's 1280 x 1024) and go back
// to settings.ini as the user wrote them; FIFOs, folders and /dev/zero in the
// place of the files it reads at start-up never hold it up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "E2E.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class HostileFilesE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }

  // Launches the game in its prepared folder, waits for its window, sends
  // Escape and waits for the exit: the seconds from launch to exit, or -1
  // (with a test failure) when any step fails.
  double RunUntilEscape(const std::string& what, Screenshot* shot = nullptr) {
    Clock::time_point start = Clock::now();
    if (!LaunchGame(&game)) {
      ADD_FAILURE() << what << ": cannot launch";
      return -1;
    }
    // A long wait: a game told to run frames without pause shares the
    // machine's cores with the X server and the tools that look for it.
    if (!FindGameWindow(&game, 120000)) {
      ADD_FAILURE() << what << ": no window; exit status " << game.exitStatus;
      return -1;
    }
    if (shot && !TakeScreenshot(game, shot)) { ADD_FAILURE() << what << ": no screenshot"; }
    EXPECT_TRUE(PressKey(game, "Escape")) << what;
    int status = WaitForGameExit(&game, 60000);
    EXPECT_EQ(status, 0) << what;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

TEST_F(HostileFilesE2E, AbsurdSizesAndRatesStartInAWindowThatFitsAndAreKept) {
  struct Case {
    std::string scale, width, rate;  // as written; "" leaves the key out
    int windowWidth, windowHeight;   // on Xvfb's 1280 x 1024 screen
  };
  const Case cases[] = {
      {"0", "0", "0", 640, 480},
      {"-1", "-1", "-1", 640, 480},
      {"1", "1", "1", 1, 240},
      {"100000", "100000", "100000", 1280, 240},
      {"10000000", "10000000", "10000000", 1280, 240},
      {"2147483647", "2147483647", "2147483647", 1280, 240},
      {"9999999999", "9999999999", "9999999999", 640, 480},
      {"abc", "wide", "fast", 640, 480},
      {"100000", "", "", 1280, 960},
      {"10000000", "", "", 1280, 960},
      {"2147483647", "400", "", 1200, 720},
      {"70000", "70000", "", 1280, 240},
      {"", "100000", "", 1280, 240},
  };
  for (const Case& c : cases) {
    std::string settings = "[Game]\nSkipStartMenu=true\n[Window]\n";
    if (!c.scale.empty()) settings += "WindowScale=" + c.scale + "\n";
    if (!c.width.empty()) settings += "ScreenWidth=" + c.width + "\n";
    if (!c.rate.empty()) settings += "RefreshRate=" + c.rate + "\n";
    std::string what = "WindowScale=" + c.scale + " ScreenWidth=" + c.width + " RefreshRate=" + c.rate;
    ASSERT_TRUE(MakeGameFolder(&game, true, settings)) << what;
    Screenshot shot;
    RunUntilEscape(what, &shot);
    EXPECT_EQ(shot.width, c.windowWidth) << what;
    EXPECT_EQ(shot.height, c.windowHeight) << what;

    std::string back = ReadGameFile(game, "settings.ini");
    EXPECT_NE(back.find("\nWindowScale=" + (c.scale.empty() ? "2" : c.scale) + "\n"), std::string::npos) << what << "\n"
                                                                                                         << back;
    EXPECT_NE(back.find("\nScreenWidth=" + (c.width.empty() ? "320" : c.width) + "\n"), std::string::npos)
        << what << "\n"
        << back;
    EXPECT_NE(back.find("\nRefreshRate=" + (c.rate.empty() ? "60" : c.rate) + "\n"), std::string::npos) << what << "\n"
                                                                                                        << back;
    StopGame(&game);
  }
}

// Every file read at start-up, each in turn a FIFO, a folder and a link to
// /dev/zero: three runs, in which every file is one of the three, so each
// pairing occurs once. The menu files are read only when a menu opens (their
// readers are covered by the unit tests).
TEST_F(HostileFilesE2E, NonRegularFilesInPlaceOfEveryFileReadAtStartUp) {
  const char* const files[] = {
      "settings.ini",
      "mods/modconfig.ini",
      "mods/Odd/mod.ini",
      "mods/Good/Data/Characters/Dravo.png",
      "Data/Characters/Dravo.png",
      "Data/Title/Logo.png",
      "Data/Objects/General/Ring.png",
      "Data/Characters/Dravo.tmf",
      "Data/Objects/General/Ring.tmf",
      "Data/Levels/TestZone/Act1.lmf",
      "Data/Levels/TestZone/Lev01.png",
      "Data/Characters/Dravo.ani",
  };
  const char* const kinds[] = {"FIFO", "folder", "/dev/zero"};

  // Ordinary starts in the same run, before and after, as the measure of
  // the machine's speed: it is shared, and its load changes.
  auto runOrdinary = [this]() {
    EXPECT_TRUE(MakeGameFolder(&game));
    double seconds = RunUntilEscape("ordinary start");
    StopGame(&game);
    return seconds;
  };
  double before = runOrdinary();
  ASSERT_GT(before, 0);
  double slowest = 0;

  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(MakeGameFolder(&game));
    ASSERT_TRUE(WriteGameFile(game, "mods/Good/mod.ini", "Name=Good\n"));
    std::string what = "run " + std::to_string(run) + ":";
    for (size_t i = 0; i < sizeof(files) / sizeof(files[0]); ++i) {
      int kind = int((i + run) % 3);
      fs::path path = fs::path(game.folder) / files[i];
      fs::create_directories(path.parent_path());
      std::error_code ignored;
      fs::remove(path, ignored);
      if (kind == 0) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
      } else if (kind == 1) {
        fs::create_directories(path);
      } else {
        fs::create_symlink("/dev/zero", path);
      }
      what += std::string(" ") + files[i] + "=" + kinds[kind];
    }
    double seconds = RunUntilEscape(what);
    EXPECT_GT(seconds, 0) << what;
    if (seconds > slowest) slowest = seconds;
    // Each is still what it was: nothing replaced, nothing written through.
    for (size_t i = 0; i < sizeof(files) / sizeof(files[0]); ++i) {
      struct stat info = {};
      fs::path path = fs::path(game.folder) / files[i];
      ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
      int kind = int((i + run) % 3);
      mode_t expected = kind == 0 ? S_IFIFO : kind == 1 ? S_IFDIR : S_IFLNK;
      EXPECT_EQ(info.st_mode & S_IFMT, expected) << what << ": " << files[i];
    }
    StopGame(&game);
  }
  // Start-up (to the exit that Escape asks for) within 5 seconds of an
  // ordinary one on the machine as it is now.
  double after = runOrdinary();
  double ordinary = before > after ? before : after;
  EXPECT_LT(slowest, ordinary + 5.0) << "ordinary starts: " << before << " s and " << after << " s";
}

}  // namespace
