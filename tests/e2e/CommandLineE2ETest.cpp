// The real game's command line and its start-up errors: what it prints, its
// exit status, and that a refused start writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DataFolder.h"
#include "Launch.h"

namespace fs = std::filesystem;

namespace {

std::string Game() { return GetBuildFolder() + "/kelto3d"; }

class CommandLineE2E : public ::testing::Test {
 protected:
  std::string here = MakeScratchFolder();  // where the game is started from
  GameProcess game;
  void TearDown() override {
    // SDL shows its error box from a child process, which outlives a killed
    // game: close a box left open, or it would hold the test's output open.
    GameProcess box;
    box.windowId = FindWindowNamed("Kelto-Dravo 3D Start-up Error", 0);
    if (!box.windowId.empty()) CloseGameWindow(box);
    StopGame(&game);
    std::error_code ignored;
    fs::remove_all(here, ignored);
  }
};

TEST_F(CommandLineE2E, HelpVersionAndUnknownOptions) {
  RunResult help = RunProgram(Game(), {"--help"}, here, {}, 20000);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kelto3d [options]\n", 0), 0u) << help.out;
  for (const char* option : {"--dir DIR", "--data DIR", "--fullscreen", "--windowed", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");

  RunResult version = RunProgram(Game(), {"--version"}, here, {}, 20000);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelto3d 1.0.0\n");

  for (const char* wrong : {"--bogus", "-v", "settings.ini"}) {
    RunResult refused = RunProgram(Game(), {wrong}, here, {}, 20000);
    EXPECT_EQ(refused.status, 2) << wrong;
    EXPECT_EQ(refused.out, "") << wrong;
    EXPECT_NE(refused.err.find(wrong), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("usage: kelto3d [options]"), std::string::npos) << refused.err;
  }
  // Nothing was started, so nothing was written.
  EXPECT_TRUE(ListFolder(here).empty());
}

TEST_F(CommandLineE2E, DirRunsTheGameInAnotherFolder) {
  ASSERT_TRUE(MakeGameFolder(&game));
  ASSERT_TRUE(LaunchProgram(&game, Game(), {"--dir", game.folder}, here, {}));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_NE(ReadGameFile(game, "settings.ini").find("RefreshRate=60"), std::string::npos);
  EXPECT_TRUE(ListFolder(here).empty());
}

TEST_F(CommandLineE2E, DataReadsTheDataElsewhereAndKeepsTheRunFolderForTheRest) {
  // The run folder holds no Data of its own; the data comes from the build.
  game.folder = MakeScratchFolder();
  ASSERT_TRUE(LaunchProgram(&game, Game(), {"--dir", game.folder, "--data", GetRunFolder(), "--windowed"}, here, {}));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  // The level was loaded: the picture is not the plain clear colour.
  Screenshot shot;
  ASSERT_TRUE(WaitForScreenshot(
      &game,
      [](const Screenshot& s) {
        return CountScreenshotPixels(s, 0, 0, s.width, s.height, [](Rgb p) { return p.r > 200 && p.g > 200; }) > 1000;
      },
      &shot));
  ASSERT_TRUE(PressKey(game, "F12"));
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  std::vector<std::string> written = ListFolder(game.folder);
  ASSERT_EQ(written.size(), 3u) << testing::PrintToString(written);
  EXPECT_EQ(written[0], "screenshots/");
  EXPECT_EQ(written[1].rfind("screenshots/20", 0), 0u) << written[1];
  EXPECT_EQ(written[2], "settings.ini");
  EXPECT_TRUE(ListFolder(here).empty());
}

TEST_F(CommandLineE2E, FullscreenAndWindowedHoldForOneRunOnly) {
  ASSERT_TRUE(MakeGameFolder(&game, true, "[Window]\nFullScreen=true\nWindowScale=1\n"));
  ASSERT_TRUE(LaunchProgram(&game, Game(), {"--windowed"}, game.folder, {}));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  Screenshot shot;
  ASSERT_TRUE(TakeScreenshot(game, &shot));
  EXPECT_EQ(shot.width, 320);  // a window of the settings' size, not the whole screen
  EXPECT_EQ(shot.height, 240);
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_NE(ReadGameFile(game, "settings.ini").find("FullScreen=true"), std::string::npos);
}

TEST_F(CommandLineE2E, NoDisplayExitsAtOnceWithAMessageAndWritesNothing) {
  ASSERT_TRUE(MakeGameFolder(&game));
  RunResult run = RunProgram(Game(), {}, game.folder,
                             {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}, 20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_LT(run.seconds, 5.0);
  EXPECT_NE(run.err.find("kelto3d: no display found"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ListFolder(game.folder).front(), "Data/");
  EXPECT_FALSE(fs::exists(game.folder + "/settings.ini"));
  EXPECT_FALSE(fs::exists(game.folder + "/screenshots"));
}

TEST_F(CommandLineE2E, NoDataFolderExitsWithAMessageNamingTheFolderAndWritesNothing) {
  std::string errPath = here + "/../" + fs::path(here).filename().string() + ".err";
  game.folder = MakeScratchFolder();
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(LaunchProgram(&game, Game(), {}, here, {}, errPath));
  // Under X the message also shows in an error box, which waits to be closed.
  GameProcess box;
  box.windowId = FindWindowNamed("Kelto-Dravo 3D Start-up Error", 5000);
  ASSERT_NE(box.windowId, "") << "no error box; exit status " << WaitForGameExit(&game, 100);
  EXPECT_TRUE(CloseGameWindow(box));
  EXPECT_EQ(WaitForGameExit(&game, 5000), 1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
  std::string err;
  {
    std::ifstream in(errPath);
    std::getline(in, err, '\0');
  }
  fs::remove(errPath);
  EXPECT_NE(err.find("kelto3d: no Data folder in " + fs::canonical(here).string() + ":"), std::string::npos) << err;
  EXPECT_TRUE(ListFolder(here).empty());
}

TEST_F(CommandLineE2E, ADataOptionWithoutDataIsRefusedTheSameWay) {
  RunResult run = RunProgram(Game(), {"--dir", here, "--data", here}, "/",
                             {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "dummy"}}, 20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no Data folder in " + fs::canonical(here).string()), std::string::npos) << run.err;
  EXPECT_TRUE(ListFolder(here).empty());
}

}  // namespace

namespace {

TEST(BakeCommandLine, HelpUnknownOptionsAndOptionsNeverTakenForAFolder) {
  std::string here = MakeScratchFolder();
  std::string bake = GetBuildFolder() + "/kelto-bake";
  RunResult help = RunProgram(bake, {"--help"}, here, {}, 20000);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kelto-bake", 0), 0u) << help.out;

  const std::vector<std::vector<std::string>> refused = {
      {"--bogus"}, {"-x", "out"}, {"out", "--bogus"}, {}, {"one", "two"}, {""},
  };
  for (const auto& args : refused) {
    RunResult run = RunProgram(bake, args, here, {}, 20000);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage: kelto-bake"), std::string::npos) << run.err;
  }
  // Nothing was baked into a folder named like an option, or anywhere else.
  EXPECT_TRUE(ListFolder(here).empty());

  // After "--" a name starting with a dash is a folder.
  RunResult dashed = RunProgram(bake, {"--", "-odd"}, here, {}, 120000);
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_TRUE(fs::is_regular_file(here + "/-odd/Data/Icon.png"));
  std::error_code ignored;
  fs::remove_all(here, ignored);
}

}  // namespace
