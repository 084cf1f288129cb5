// A FIFO, a folder or a device (/dev/zero, through a link) in the place of
// any file the game reads is treated as missing, at once: a FIFO without a
// writer would block an ordinary open forever, and /dev/zero never ends.
// Each test arms an alarm, so a reader that blocks fails the test instead of
// hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "assets/Reader.h"
#include "config/Ini.h"
#include "config/RegularFile.h"
#include "config/Userdata.h"
#include "frontend/Text.h"
#include "frontend/TitleScreen.h"
#include "mods/ModAPI.h"

namespace fs = std::filesystem;

namespace {

enum OddKind { ODD_FIFO, ODD_FOLDER, ODD_DEVICE };
const OddKind ODD_KINDS[] = {ODD_FIFO, ODD_FOLDER, ODD_DEVICE};
const char* const ODD_NAMES[] = {"FIFO", "folder", "/dev/zero through a link"};

// Whether a menu loader found nothing to list.
bool IsMenuEmpty(void (*load)(TextMenu*)) {
  TextMenu menu = {};
  load(&menu);
  bool empty = menu.count == 0;
  ReleaseTextMenu(&menu);
  return empty;
}

// Puts a file of that kind at path, making its parent folders.
void MakeOddFile(OddKind odd, const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::error_code ignored;
  fs::remove_all(path, ignored);
  switch (odd) {
    case ODD_FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; break;
    case ODD_FOLDER: fs::create_directories(path); break;
    case ODD_DEVICE: fs::create_symlink("/dev/zero", path); break;
  }
}

// The kind of thing at path, without following a link.
mode_t GetKind(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & S_IFMT;
}

class NonRegularFiles : public ::testing::Test {
 protected:
  void SetUp() override { alarm(60); }  // a blocked reader ends the process
  void TearDown() override { alarm(0); }
  ScratchFolder folder;
};

}  // namespace

TEST_F(NonRegularFiles, OpenRegularFileSaysWhatIsThere) {
  WriteTestFile("plain", "x");
  fs::create_symlink("plain", "link-to-plain");
  fs::create_symlink("loop", "loop");
  struct Case {
    const char* path;
    FileState state;
  };
  MakeOddFile(ODD_FIFO, "fifo");
  MakeOddFile(ODD_FOLDER, "folder");
  MakeOddFile(ODD_DEVICE, "zero");
  const Case cases[] = {
      {"plain", FILE_REGULAR},   {"link-to-plain", FILE_REGULAR}, {"absent", FILE_MISSING},  {"absent/x", FILE_MISSING},
      {"plain/x", FILE_MISSING}, {"fifo", FILE_UNUSABLE},         {"folder", FILE_UNUSABLE}, {"zero", FILE_UNUSABLE},
      {"loop", FILE_UNUSABLE},   {"/dev/null", FILE_UNUSABLE},
  };
  for (const Case& c : cases) {
    FileState state = FILE_UNUSABLE;
    FILE* file = OpenRegularFile(c.path, &state);
    EXPECT_EQ(state, c.state) << c.path;
    EXPECT_EQ(file != nullptr, c.state == FILE_REGULAR) << c.path;
    if (file) {
      EXPECT_EQ(fgetc(file), 'x');
      EXPECT_EQ(fgetc(file), EOF);
      fclose(file);
    }
  }
  EXPECT_EQ(OpenRegularFile("fifo"), nullptr);  // the reason is optional
}

TEST_F(NonRegularFiles, NoPermissionIsUnusableNotMissing) {
  OrdinaryUser user;
  if (!FindOrdinaryUser(&user)) GTEST_SKIP() << user.why;
  ASSERT_EQ(chmod(".", 0755), 0);
  WriteTestFile("locked", "x");
  ASSERT_EQ(chmod("locked", 0000), 0);
  fs::create_directories("closed");
  WriteTestFile("closed/inside", "x");
  ASSERT_EQ(chmod("closed", 0700), 0);
  int result = RunAsOrdinaryUser(user, [] {
    FileState locked = FILE_REGULAR, inside = FILE_REGULAR;
    if (OpenRegularFile("locked", &locked) || OpenRegularFile("closed/inside", &inside)) return 1;
    return locked == FILE_UNUSABLE && inside == FILE_UNUSABLE ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(NonRegularFiles, DataFilesReadAsMissing) {
  struct Reader {
    const char* name;
    const char* path;
    std::function<bool()> readsAsMissing;
  };
  const Reader readers[] = {
      {"LoadFile", "Data/any.bin",
       [] {
         FileInfo info = {reinterpret_cast<uint8_t*>(1), 7};
         LoadFile(&info, "Data/any.bin");
         return info.data == nullptr && info.length == 0;
       }},
      {"model", "Data/Characters/Dravo.tmf",
       [] {
         TMF model = {};
         LoadModel(&model, "Data/Characters/Dravo.tmf");
         return model.vertexCount == 0 && model.indexCount == 0 && model.vertices == nullptr;
       }},
      {"level", "Data/Levels/TestZone/Act1.lmf",
       [] {
         LMF level = {};
         LoadLevelModel(&level, "Data/Levels/TestZone/Act1.lmf");
         bool empty = level.rows == 0 && level.columns == 0 && level.cells == nullptr;
         ReleaseLevelModel(&level);
         return empty;
       }},
      {"animation", "Data/Characters/Dravo.ani",
       [] {
         static Animator animator;
         LoadAnimationFile(&animator, "Data/Characters/Dravo.ani");
         bool empty = animator.skinListLength == 0 && animator.nodes[0].vertexCount == 0;
         ReleaseAnimation(&animator);
         return empty;
       }},
      {"texture", "Data/Title/Logo.png",
       [] {
         // Refused before any GL call, so no context is needed here.
         Texture* slot = nullptr;
         LoadTexture(&slot, "Data/Title/Logo.png", false);
         return slot == nullptr;
       }},
      {"character menu", "Data/Title/Characters.mdf", [] { return IsMenuEmpty(LoadCharacterMenu); }},
      {"zone menu", "Data/Title/Zones.mdf", [] { return IsMenuEmpty(LoadZoneMenu); }},
      {"INI file", "any.ini", [] { return IniParser("any.ini").items.empty(); }},
  };
  for (OddKind odd : ODD_KINDS) {
    for (const Reader& reader : readers) {
      MakeOddFile(odd, reader.path);
      EXPECT_TRUE(reader.readsAsMissing()) << reader.name << " from a " << ODD_NAMES[odd];
    }
  }
}

TEST_F(NonRegularFiles, SettingsRunOnDefaultsAndStayWhatTheyAre) {
  for (OddKind odd : ODD_KINDS) {
    MakeOddFile(odd, "settings.ini");
    mode_t kind = GetKind("settings.ini");
    InitUserdata();
    EXPECT_TRUE(Settings.skipStartMenu && Settings.vSync && Settings.windowScale == 2) << ODD_NAMES[odd];
    WriteSettings();
    EXPECT_EQ(GetKind("settings.ini"), kind) << ODD_NAMES[odd];
    // The writer itself never replaces one, nor what a link leads to.
    EXPECT_FALSE(WriteFileAtomically("settings.ini", "x\n", 2)) << ODD_NAMES[odd];
    EXPECT_EQ(GetKind("settings.ini"), kind) << ODD_NAMES[odd];
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
  // Nothing was made beside /dev/zero.
  for (const fs::directory_entry& entry : fs::directory_iterator("/dev"))
    EXPECT_EQ(entry.path().native().rfind("/dev/zero.", 0), std::string::npos) << entry.path();
}

TEST_F(NonRegularFiles, ModDiscoveryPassesOverThemWithoutWaiting) {
  for (OddKind odd : ODD_KINDS) {
    fs::remove_all("mods");
    // Odd: mod.ini is not a regular file, so no mod. Good: a mod whose data file and
    // whose data folder's neighbour are not regular files.
    MakeOddFile(odd, "mods/Odd/mod.ini");
    WriteTestFile("mods/Good/mod.ini", "Name=Good\n");
    fs::create_directories("mods/Good/Data/Title");
    WriteTestFile("mods/Good/Data/Title/Logo.png", "png");
    MakeOddFile(odd, "mods/Good/Data/Title/Zones.mdf");
    WriteTestFile("mods/modconfig.ini", "[mods]\nGood=true\nOdd=true\n");

    InitMods();
    ASSERT_EQ(modList.size(), 1u) << ODD_NAMES[odd];
    EXPECT_EQ(modList[0].folder, "Good");
    EXPECT_TRUE(modList[0].active);
    // A folder below Data is walked, not taken as a file.
    bool zonesListed = modList[0].fileMap.count("data/title/zones.mdf") > 0;
    EXPECT_FALSE(zonesListed) << ODD_NAMES[odd];
    EXPECT_EQ(modList[0].fileMap.count("data/title/logo.png"), 1u);
    SaveMods();
    EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), "\n[mods]\nGood=true\n");

    // modconfig.ini itself: every mod loads off, and it is left as it is.
    MakeOddFile(odd, "mods/modconfig.ini");
    mode_t kind = GetKind("mods/modconfig.ini");
    InitMods();
    ASSERT_EQ(modList.size(), 1u);
    EXPECT_FALSE(modList[0].active);
    SaveMods();
    EXPECT_EQ(GetKind("mods/modconfig.ini"), kind) << ODD_NAMES[odd];
  }
}
