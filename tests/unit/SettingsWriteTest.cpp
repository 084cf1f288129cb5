// settings.ini and mods/modconfig.ini are the user's: writing them back at
// exit must keep what the user has (the file's contents when it cannot be
// read, a link, the mode and owner, a file in a folder the user may not
// write to, an unrelated "*.tmp" file) and never leave a torn file.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "config/Ini.h"
#include "config/Userdata.h"
#include "mods/ModAPI.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Every name in a folder, sorted: shows a temporary left behind.
Names ListFolder(const std::string& folder) {
  Names names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().native());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t GetMode(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

uid_t GetOwner(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_uid;
}

void MakeFile(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  WriteTestFile(path, bytes);
}

// The file WriteSettings writes for a settings.ini of "[Window]" and
// "FullScreen=true" (every other key missing).
std::string FullScreenFileAfterExit() {
  return "\n[Game]\n; If set to true, disables the start menu\nSkipStartMenu=false\n\n[Window]\n"
         "; Determines if the window will be fullscreen or not\nFullScreen=true\n"
         "; Determines if the window will be borderless or not\nBorderless=false\n"
         "; Determines if VSync will be active or not\nVSync=false\n"
         "; How big the window will be\nWindowScale=2\n"
         "; How wide the base screen will be in pixels\nScreenWidth=320\n"
         "; Determines the target FPS\nRefreshRate=60\n";
}

const char FULL_SCREEN[] = "[Window]\nFullScreen=true\n";

void RunSettings() {
  InitUserdata();
  WriteSettings();
}

// The run defaults of a first start, as the game uses them when it cannot
// read the file.
bool HasFirstRunDefaults() {
  return Settings.skipStartMenu && Settings.vSync && !Settings.fullScreen && Settings.windowScale == 2 &&
         Settings.screenWidth == 320 && Settings.refreshRate == 60;
}

// Three mods on disk, A listed and on.
void MakeThreeMods() {
  MakeFile("mods/A/mod.ini", "");
  MakeFile("mods/B/mod.ini", "");
  MakeFile("mods/C/mod.ini", "");
}

void RunMods() {
  InitMods();
  SaveMods();
}

}  // namespace

TEST(SettingsWrite, UnreadableSettingsStayByteForByteAndTheGameRunsOnDefaults) {
  OrdinaryUser user;
  if (!FindOrdinaryUser(&user)) GTEST_SKIP() << user.why;
  ScratchFolder folder;
  ASSERT_EQ(chmod(".", 0777), 0);
  const std::string mine = "[Window]\nFullScreen=true\nWindowScale=3\n";
  WriteTestFile("settings.ini", mine);
  ASSERT_EQ(chown("settings.ini", user.uid, user.gid), 0);
  ASSERT_EQ(chmod("settings.ini", 0000), 0);

  int result = RunAsOrdinaryUser(user, [] {
    InitUserdata();
    if (!HasFirstRunDefaults()) return 1;
    WriteSettings();
    return 0;
  });
  EXPECT_EQ(result, 0) << "the game did not run on the defaults";
  EXPECT_EQ(GetMode("settings.ini") & 07777, 0u);
  EXPECT_EQ(ReadTestFile("settings.ini"), mine);  // root reads it whatever its mode
  EXPECT_EQ(ListFolder("."), (Names{"settings.ini"}));
}

TEST(SettingsWrite, UnreadableModconfigStaysByteForByteAndEveryModLoadsOff) {
  OrdinaryUser user;
  if (!FindOrdinaryUser(&user)) GTEST_SKIP() << user.why;
  ScratchFolder folder;
  ASSERT_EQ(chmod(".", 0755), 0);
  MakeThreeMods();
  const std::string mine = "[mods]\nC=true\nA=true\n";
  MakeFile("mods/modconfig.ini", mine);
  ASSERT_EQ(chmod("mods", 0777), 0);
  ASSERT_EQ(chown("mods/modconfig.ini", user.uid, user.gid), 0);
  ASSERT_EQ(chmod("mods/modconfig.ini", 0000), 0);

  int result = RunAsOrdinaryUser(user, [] {
    RunMods();
    // Found on disk, in name order, all off.
    if (modList.size() != 3) return 1;
    for (const ModInfo& mod : modList)
      if (mod.active) return 2;
    return modList[0].folder == "A" && modList[2].folder == "C" ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), mine);
  EXPECT_EQ(GetMode("mods/modconfig.ini") & 07777, 0u);
  EXPECT_EQ(ListFolder("mods"), (Names{"A", "B", "C", "modconfig.ini"}));
}

TEST(SettingsWrite, LinkedSettingsStayALinkAndTheFileItLeadsToIsWritten) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
    const char* target;                                      // the file the chain ends at
    bool targetExists;
  };
  const std::string abs = folder.Path();
  const Case cases[] = {
      {"relative link into a folder", {{"settings.ini", "dotfiles/settings.ini"}}, "dotfiles/settings.ini", true},
      {"chain: relative then absolute",
       {{"settings.ini", "shared/link.ini"}, {"shared/link.ini", abs + "/dotfiles/real.ini"}},
       "dotfiles/real.ini",
       true},
      {"link relative to its own folder",
       {{"settings.ini", "a/b.ini"}, {"a/b.ini", "../dotfiles/c.ini"}},
       "dotfiles/c.ini",
       true},
      {"link to a file not made yet", {{"settings.ini", "dotfiles/new.ini"}}, "dotfiles/new.ini", false},
  };
  for (const Case& c : cases) {
    fs::remove_all("dotfiles");
    fs::remove_all("shared");
    fs::remove_all("a");
    fs::remove("settings.ini");
    fs::create_directories("dotfiles");
    fs::create_directories("shared");
    fs::create_directories("a");
    if (c.targetExists) WriteTestFile(c.target, FULL_SCREEN);
    for (const auto& link : c.links) fs::create_symlink(link.second, link.first);

    RunSettings();
    for (const auto& link : c.links) {
      EXPECT_TRUE(S_ISLNK(GetMode(link.first))) << c.name << ": " << link.first;
      EXPECT_EQ(fs::read_symlink(link.first).native(), link.second) << c.name;
    }
    if (c.targetExists) {
      EXPECT_EQ(ReadTestFile(c.target), FullScreenFileAfterExit()) << c.name;
    } else {
      // A first run through the link: the defaults, then the commented file.
      EXPECT_NE(ReadTestFile(c.target).find("; Determines the target FPS\nRefreshRate=60\n"), std::string::npos)
          << c.name;
    }
    EXPECT_EQ(ListFolder("dotfiles").size(), 1u) << c.name << ": a temporary was left";
  }

  // A link loop cannot be read or written: the game runs on the defaults.
  fs::remove("settings.ini");
  fs::create_symlink("settings.ini", "settings.ini");
  RunSettings();
  EXPECT_TRUE(HasFirstRunDefaults());
  EXPECT_EQ(fs::read_symlink("settings.ini").native(), "settings.ini");

  // modconfig.ini the same way.
  MakeThreeMods();
  MakeFile("elsewhere/modconfig.ini", "[mods]\nB=true\n");
  fs::create_symlink("../elsewhere/modconfig.ini", "mods/modconfig.ini");
  RunMods();
  EXPECT_TRUE(S_ISLNK(GetMode("mods/modconfig.ini")));
  EXPECT_EQ(ReadTestFile("elsewhere/modconfig.ini"), "\n[mods]\nB=true\nA=false\nC=false\n");
}

TEST(SettingsWrite, ModeAndOwnerAreKept) {
  ScratchFolder folder;
  for (mode_t mode : {0600, 0640, 0604, 0660, 0444}) {
    WriteTestFile("settings.ini", FULL_SCREEN);
    ASSERT_EQ(chmod("settings.ini", mode), 0);
    RunSettings();
    EXPECT_EQ(GetMode("settings.ini") & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadTestFile("settings.ini"), FullScreenFileAfterExit()) << std::oct << mode;
    fs::remove("settings.ini");
  }

  // A file made new gets the mode any new file gets under the umask.
  for (mode_t mask : {022, 077, 002}) {
    mode_t saved = umask(mask);
    RunSettings();
    umask(saved);
    EXPECT_EQ(GetMode("settings.ini") & 07777, 0666 & ~mask) << std::oct << mask;
    fs::remove("settings.ini");
  }

  MakeThreeMods();
  MakeFile("mods/modconfig.ini", "[mods]\nA=true\n");
  ASSERT_EQ(chmod("mods/modconfig.ini", 0600), 0);
  RunMods();
  EXPECT_EQ(GetMode("mods/modconfig.ini") & 07777, 0600u);
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), "\n[mods]\nA=true\nB=false\nC=false\n");

  // Root may hand the file back to its owner.
  OrdinaryUser user;
  if (geteuid() != 0 || !FindOrdinaryUser(&user)) GTEST_SKIP() << "owner: needs root and another user";
  WriteTestFile("settings.ini", FULL_SCREEN);
  ASSERT_EQ(chown("settings.ini", user.uid, user.gid), 0);
  RunSettings();
  EXPECT_EQ(GetOwner("settings.ini"), user.uid);
  EXPECT_EQ(ReadTestFile("settings.ini"), FullScreenFileAfterExit());
}

TEST(SettingsWrite, ReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
  OrdinaryUser user;
  if (!FindOrdinaryUser(&user)) GTEST_SKIP() << user.why;
  ScratchFolder folder;
  // The folder is root's (or, as an ordinary user, made read-only), the files the user's.
  MakeThreeMods();
  MakeFile("mods/modconfig.ini", "[mods]\nB=true\n");
  WriteTestFile("settings.ini", FULL_SCREEN);
  for (const char* file : {"settings.ini", "mods/modconfig.ini"}) ASSERT_EQ(chown(file, user.uid, user.gid), 0);
  ASSERT_EQ(chmod("mods", 0555), 0);
  ASSERT_EQ(chmod(".", 0555), 0);

  int result = RunAsOrdinaryUser(user, [] {
    RunSettings();
    RunMods();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadTestFile("settings.ini"), FullScreenFileAfterExit());
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), "\n[mods]\nB=true\nA=false\nC=false\n");
  EXPECT_EQ(ListFolder("."), (Names{"mods", "settings.ini"}));
  EXPECT_EQ(ListFolder("mods"), (Names{"A", "B", "C", "modconfig.ini"}));

  // Neither folder nor file writable: nothing is written, nothing is left.
  ASSERT_EQ(chmod("settings.ini", 0444), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  WriteTestFile("settings.ini", FULL_SCREEN);
  ASSERT_EQ(chmod(".", 0555), 0);
  result = RunAsOrdinaryUser(user, [] {
    RunSettings();
    return Settings.fullScreen ? 0 : 1;  // it was read all the same
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadTestFile("settings.ini"), FULL_SCREEN);
  EXPECT_EQ(ListFolder("."), (Names{"mods", "settings.ini"}));
  chmod(".", 0755);
  chmod("mods", 0755);
}

TEST(SettingsWrite, AStaleTmpFileIsLeftAlone) {
  ScratchFolder folder;
  WriteTestFile("settings.ini.tmp", "precious");
  MakeThreeMods();
  MakeFile("mods/modconfig.ini.tmp", "mine too");
  RunSettings();  // a first run: made, then rewritten at exit
  RunMods();
  EXPECT_EQ(ReadTestFile("settings.ini.tmp"), "precious");
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini.tmp"), "mine too");
  EXPECT_NE(ReadTestFile("settings.ini").find("RefreshRate=60"), std::string::npos);
  EXPECT_EQ(ListFolder("."), (Names{"mods", "settings.ini", "settings.ini.tmp"}));
  EXPECT_EQ(ListFolder("mods"), (Names{"A", "B", "C", "modconfig.ini", "modconfig.ini.tmp"}));
}

TEST(SettingsWrite, AWriteFailingHalfWayLeavesTheOldFileWhole) {
  ScratchFolder folder;
  fs::create_directories("dotfiles");
  WriteTestFile("dotfiles/settings.ini", FULL_SCREEN);
  fs::create_symlink("dotfiles/settings.ini", "settings.ini");
  MakeThreeMods();
  const std::string config = "[mods]\nC=true\n";
  MakeFile("mods/modconfig.ini", config);
  InitUserdata();
  InitMods();

  // Past 16 bytes every write fails (EFBIG): each file is cut short.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  WriteSettings();
  SaveMods();
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_TRUE(S_ISLNK(GetMode("settings.ini")));
  EXPECT_EQ(ReadTestFile("settings.ini"), FULL_SCREEN);
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), config);
  EXPECT_EQ(ListFolder("dotfiles"), (Names{"settings.ini"}));
  EXPECT_EQ(ListFolder("mods"), (Names{"A", "B", "C", "modconfig.ini"}));
}

// A real full disk: a small memory file system in a mount namespace of a
// child process, filled so that the new file's first block fits and its
// second does not.
TEST(SettingsWrite, AFullDiskLeavesTheOldFileWhole) {
  ScratchFolder folder;
  fs::create_directories("disk");
  const std::string old = "\n[mods]\nkeep=true\n";
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
      _exit(77);
    FILE* file = fopen("disk/modconfig.ini", "w");
    fputs(old.c_str(), file);
    fclose(file);
    // Fill every block but one.
    struct statvfs space;
    statvfs("disk", &space);
    std::string filler((space.f_bavail - 1) * space.f_bsize, 'x');
    file = fopen("disk/filler", "w");
    fwrite(filler.data(), 1, filler.size(), file);
    fclose(file);
    IniParser big;
    for (int i = 0; i < 400; ++i) big.SetBool("mods", ("SomeModFolder" + std::to_string(i)).c_str(), true);
    big.Write("disk/modconfig.ini");
    std::string now = ReadTestFile("disk/modconfig.ini");
    bool onlyTwo = ListFolder("disk") == Names{"filler", "modconfig.ini"};
    _exit(now == old ? (onlyTwo ? 0 : 2) : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  EXPECT_NE(WEXITSTATUS(status), 1) << "the old file was changed";
  EXPECT_NE(WEXITSTATUS(status), 2) << "a temporary was left behind";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
