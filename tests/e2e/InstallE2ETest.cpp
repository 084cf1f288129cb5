// cmake --install into a scratch prefix, then the game as a player gets it:
// the launcher, a fresh user folder, the data read from the install.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataFolder.h"
#include "Launch.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that files can be compared byte for byte. A path that cannot be opened
// gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// stat follows symbolic links, so a link to a program passes too. Only the owner's execute bit
// counts, and a folder fails even with that bit set.
bool IsExecutable(const fs::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// Each test gets its own fixture object, hence its own scratch root and its own full install, so
// nothing one test leaves behind can reach another.
class InstallE2E : public ::testing::Test {
 protected:
  // Must stay declared before prefix and home: members are initialized in declaration order, and
  // both paths are built from root.
  std::string root = MakeScratchFolder();
  fs::path prefix = fs::path(root) / "prefix";
  fs::path home = fs::path(root) / "home";
  GameProcess game;

  void SetUp() override {
    RunResult install =
        RunProgram("cmake", {"--install", GetBuildFolder(), "--prefix", prefix.string()}, root, {}, 120000);
    // A fatal failure here skips the test body, but TearDown still runs and removes the root.
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    // Home starts out empty, so a .local folder found in it later was made by the run under test.
    fs::create_directories(home);
  }
  void TearDown() override {
    // The game is stopped before the tree it was installed in is deleted. With the error_code
    // overload, a failed removal neither throws nor fails the test.
    StopGame(&game);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

TEST_F(InstallE2E, InstallsTheGameToolsDataLauncherDesktopEntryAndIcon) {
  EXPECT_TRUE(IsExecutable(prefix / "bin/kelto3d"));
  EXPECT_TRUE(IsExecutable(prefix / "bin/kelto-bake"));
  EXPECT_TRUE(IsExecutable(prefix / "libexec/kelto3d/kelto3d"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/kelto3d/Data/Levels/TestZone/BG.png"));
  // The data installed is the data baked, byte for byte.
  EXPECT_EQ(ReadText(prefix / "share/kelto3d/Data/Icon.png"), ReadText(GetRunFolder() + "/Data/Icon.png"));
  EXPECT_EQ(ReadText(prefix / "share/icons/hicolor/128x128/apps/kelto3d.png"),
            ReadText(GetRunFolder() + "/Data/Icon.png"));
  std::string desktop = ReadText(prefix / "share/applications/kelto3d.desktop");
  // rfind with position 0 can match only at the very start, so this is a prefix test; 0u means the
  // text opens with the header.
  EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u) << desktop;
  // The newlines on both sides make the whole line match. The path must be the scratch prefix
  // given at install time, in quotes for Exec and without them for Icon.
  EXPECT_NE(desktop.find("\nExec=\"" + (prefix / "bin/kelto3d").string() + "\"\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=" + (prefix / "share/icons/hicolor/128x128/apps/kelto3d.png").string() + "\n"),
            std::string::npos)
      << desktop;
  EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos);
  // The tools take --help as in the build.
  RunResult help = RunProgram((prefix / "bin/kelto-bake").string(), {"--help"}, root, {}, 20000);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kelto-bake", 0), 0u) << help.out;
}

TEST_F(InstallE2E, TheLauncherRunsTheGameInAFreshUserFolder) {
  game.folder = MakeScratchFolder();  // the folder it is started from
  ASSERT_TRUE(LaunchProgram(&game, (prefix / "bin/kelto3d").string(), {}, game.folder,
                            {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}}));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  Screenshot shot;
  // The installed data is drawn: the ground's blue checkers show.
  ASSERT_TRUE(WaitForScreenshot(
      &game,
      [](const Screenshot& s) {
        // Counts from row 240 down, the lower half of a 480-row window. At 640 pixels wide that is
        // 153600 pixels, so 5000 is about 3 percent of them.
        return CountScreenshotPixels(s, 0, 240, s.width, s.height, [](Rgb p) { return p.b > 150 && p.r < 100; }) > 5000;
      },
      &shot));
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);

  fs::path user = home / ".local/share/kelto3d";
  // The whole list is compared, so an extra, missing or differently ordered entry fails the test.
  EXPECT_EQ(ListFolder(user.string()), (std::vector<std::string>{"mods/", "mods/modconfig.ini", "settings.ini"}));
  std::string settings = ReadText(user / "settings.ini");
  EXPECT_NE(settings.find("; Determines the target FPS\nRefreshRate=60\n"), std::string::npos) << settings;
  // Nothing was written in the install or where the launcher was started.
  EXPECT_TRUE(ListFolder(game.folder).empty());
  EXPECT_FALSE(fs::exists(prefix / "share/kelto3d/settings.ini"));
  EXPECT_FALSE(fs::exists(prefix / "share/kelto3d/mods"));
}

TEST_F(InstallE2E, TheUserFolderFollowsXdgDataHomeAndHelpMakesNone) {
  fs::path xdg = fs::path(root) / "xdg";
  RunResult help = RunProgram((prefix / "bin/kelto3d").string(), {"--help"}, root,
                              {{"HOME", home.c_str()}, {"XDG_DATA_HOME", xdg.c_str()}}, 20000);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kelto3d", 0), 0u);
  // Has to be checked before the launch below, which is expected to create this folder.
  EXPECT_FALSE(fs::exists(xdg));

  game.folder = MakeScratchFolder();
  ASSERT_TRUE(LaunchProgram(&game, (prefix / "bin/kelto3d").string(), {}, game.folder,
                            {{"HOME", home.c_str()}, {"XDG_DATA_HOME", xdg.c_str()}}));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  ASSERT_TRUE(PressKey(game, "Escape"));
  EXPECT_EQ(WaitForGameExit(&game, 20000), 0);
  EXPECT_TRUE(fs::is_regular_file(xdg / "kelto3d/settings.ini"));
  EXPECT_TRUE(fs::is_directory(xdg / "kelto3d/mods"));
  // HOME is set for both runs as well, so this shows that XDG_DATA_HOME takes its place instead of
  // being used alongside it.
  EXPECT_FALSE(fs::exists(home / ".local"));
}

}  // namespace
