/*
 * Runs the mod loader's start-up and shut-down over small folder trees built on disk. A test lays
 * out mod folders and a modconfig.ini, lets InitMods turn them into modList, and then checks the
 * records, the paths ModFilePath rewrites from them, or the modconfig.ini that SaveMods writes
 * back. The order matters: InitMods reads the files as they stand, and SaveMods then overwrites
 * modconfig.ini from the list. modList and Settings are shared globals, while file names are
 * relative to the working directory, so a ScratchFolder is set up before the first file is made.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "config/Ini.h"
#include "config/Userdata.h"
#include "mods/ModAPI.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, so a test can name a deep path in one call. A bare name
// such as "settings.ini" has an empty parent path, which leaves nothing to create.
void MakeFile(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  WriteTestFile(path, bytes);
}

// The absolute form of a path below the working directory, as the walk spells it.
std::string Abs(const std::string& relative) { return (fs::current_path() / relative).native(); }

// Keeps list order and duplicates, so comparing with {"B=on", "B=on", "A=off"} checks priority and
// repeated records as well as the switches.
std::vector<std::string> Folders() {
  std::vector<std::string> folders;
  for (const ModInfo& mod : modList) folders.push_back(mod.folder + (mod.active ? "=on" : "=off"));
  return folders;
}

// ModFilePath rewrites its argument in place, so the request is first copied into a writable
// buffer with room for a longer path. The returned string is a copy and outlives that buffer.
std::string Redirect(const char* request) {
  char path[264];
  snprintf(path, sizeof(path), "%s", request);
  ModFilePath(path);
  return path;
}

// Runs a start-up and a shut-down of the mod loader; returns modconfig.ini as written.
std::string RunAndSave(const char* modsFolder = "mods") {
  // SaveMods writes what InitMods put in modList, so the file can only be read after both. The
  // argument does not steer the loader; it only gives the on-disk spelling of the folder for
  // reading the result back.
  InitMods();
  SaveMods();
  return ReadTestFile(std::string(modsFolder) + "/modconfig.ini");
}

using Names = std::vector<std::string>;

}  // namespace

// Ties the guide to the loader: its ini examples are the input and the expected output, so a
// change to either side alone fails here. KELTO_SOURCE_DIR must be set for the guide to be found.
TEST(ModDiscovery, WorkedExampleFromTheModdingGuide) {
  std::string guide = ReadTestFile(std::string(getenv("KELTO_SOURCE_DIR")) + "/docs/modding.md");
  std::vector<std::string> blocks;
  for (size_t at = guide.find("```ini\n"); at != std::string::npos; at = guide.find("```ini\n", at)) {
    // Skips the 7 characters of the opening fence and its newline, so the block holds only ini
    // text. The search later resumes 3 characters on, past the closing fence.
    at += 7;
    size_t end = guide.find("```", at);
    ASSERT_NE(end, std::string::npos);
    blocks.push_back(guide.substr(at, end - at));
    at = end + 3;
  }
  // The order of the blocks in the guide carries meaning: mod.ini, modconfig.ini as the player
  // leaves it, and modconfig.ini byte for byte as SaveMods writes it. A fourth ini block would
  // fail this check.
  ASSERT_EQ(blocks.size(), 3u);

  ScratchFolder folder;
  MakeFile("mods/RedRings/mod.ini", blocks[0]);
  MakeFile("mods/RedRings/Data/Objects/General/Ring.png", "red");
  MakeFile("mods/modconfig.ini", blocks[1]);
  MakeFile("Data/Objects/General/Ring.png", "gold");

  InitMods();
  ASSERT_EQ(modList.size(), 1u);
  const ModInfo& mod = modList[0];
  EXPECT_EQ(mod.name, "Red Rings");
  EXPECT_EQ(mod.description, "Paints every ring red");
  EXPECT_EQ(mod.author, "A. Modder");
  EXPECT_EQ(mod.version, "1.0.0");
  EXPECT_TRUE(mod.active);
  EXPECT_FALSE(mod.skipStartMenu);
  EXPECT_EQ(Redirect("Data/Objects/General/Ring.png"), Abs("mods/RedRings/Data/Objects/General/Ring.png"));
  EXPECT_EQ(ReadTestFile(Redirect("Data/Objects/General/Ring.png")), "red");
  SaveMods();
  EXPECT_EQ(ReadTestFile("mods/modconfig.ini"), blocks[2]);

  // Switched off, the game's own ring comes back.
  MakeFile("mods/modconfig.ini", "[mods]\nRedRings=false\n");
  // The second start-up must not leave the earlier active record in force, or the request would
  // still lead to the red ring.
  InitMods();
  EXPECT_EQ(Redirect("Data/Objects/General/Ring.png"), "Data/Objects/General/Ring.png");
}

TEST(ModDiscovery, DescriptionDefaultsAndTheFileTable) {
  ScratchFolder folder;
  // An empty Name falls back to its default just as a missing key does. Author stands below a
  // section header, and only keys above the first header describe the mod, so it too gets the
  // default.
  MakeFile("mods/Plain/mod.ini", "Name=\nVersion=2.1\n[Info]\nAuthor=Hidden\n");
  MakeFile("mods/Plain/Data/Characters/Dravo.png", "x");
  MakeFile("mods/Plain/Data/Levels/TestZone/Act1.lmf", "x");
  MakeFile("mods/Plain/readme.txt", "not data");
  MakeFile("mods/NoDescription/.keep", "");  // no mod.ini: not a mod
  MakeFile("mods/stray-file", "");
  EXPECT_EQ(RunAndSave(), "\n[mods]\nPlain=false\n");
  ASSERT_EQ(modList.size(), 1u);
  const ModInfo& mod = modList[0];
  EXPECT_EQ(mod.name, "Unnamed Mod");
  EXPECT_EQ(mod.description, "");
  EXPECT_EQ(mod.author, "Unknown Author");
  EXPECT_EQ(mod.version, "2.1");
  // Keys are lower-case and start at the data folder, while values keep the spelling on disk,
  // which opening the file needs. readme.txt lies outside Data and gets no entry.
  const std::map<std::string, std::string> expected = {
      {"data/characters/dravo.png", Abs("mods/Plain/Data/Characters/Dravo.png")},
      {"data/levels/testzone/act1.lmf", Abs("mods/Plain/Data/Levels/TestZone/Act1.lmf")},
  };
  EXPECT_EQ(mod.fileMap, expected);
}

// The mods folder is found in any letter case, but a data folder counts only as "Data" or "data".
// A mod with "DATA" is still listed and saved as on; it just redirects nothing.
TEST(ModDiscovery, LetterCaseOfTheModsAndDataFolders) {
  ScratchFolder folder;
  MakeFile("MoDs/lower/mod.ini", "");
  MakeFile("MoDs/lower/data/Title/Logo.png", "x");
  MakeFile("MoDs/upper/mod.ini", "");
  MakeFile("MoDs/upper/DATA/Title/Logo.png", "x");
  MakeFile("MoDs/modconfig.ini", "[mods]\nlower=true\nupper=true\n");
  EXPECT_EQ(RunAndSave("MoDs"), "\n[mods]\nlower=true\nupper=true\n");
  EXPECT_EQ(Folders(), (Names{"lower=on", "upper=on"}));
  EXPECT_EQ(modList[0].fileMap.size(), 1u);
  EXPECT_EQ(Redirect("DATA/TITLE/LOGO.PNG"), Abs("MoDs/lower/data/Title/Logo.png"));
  // "DATA" is none of the markers, and nothing else in the path is one.
  EXPECT_TRUE(modList[1].fileMap.empty());
}

// The marker is looked for in the full path, not just in the part below the mod. "Data/" is tried
// before "data/", so for .../Data/game/mods/lower/data/Title/Logo.png the match is the folder
// above the game, and the key becomes "data/game/mods/lower/...". The upper mod has its own later
// "Data/", and the last occurrence wins.
TEST(ModDiscovery, GameBelowAFolderCalledData) {
  ScratchFolder folder;
  fs::create_directories("Data/game");
  ASSERT_EQ(chdir("Data/game"), 0);
  MakeFile("mods/lower/mod.ini", "");
  MakeFile("mods/lower/data/Title/Logo.png", "x");
  MakeFile("mods/upper/mod.ini", "");
  MakeFile("mods/upper/Data/Title/Logo.png", "x");
  MakeFile("mods/modconfig.ini", "[mods]\nlower=true\nupper=true\n");
  EXPECT_EQ(RunAndSave(), "\n[mods]\nlower=true\nupper=true\n");
  // "Data/" above the game decides for the lower-case mod, so its key never matches.
  ASSERT_EQ(modList[0].fileMap.size(), 1u);
  EXPECT_EQ(modList[0].fileMap.begin()->first, "data/game/mods/lower/data/title/logo.png");
  EXPECT_EQ(Redirect("Data/Title/Logo.png"), Abs("mods/upper/Data/Title/Logo.png"));
}

TEST(ModDiscovery, NestedDataFolderAndTwoFilesWithOneKey) {
  ScratchFolder folder;
  MakeFile("mods/m/mod.ini", "");
  MakeFile("mods/m/Data/Levels/Data/Ring.png", "inner");
  MakeFile("mods/m/Data/Levels/Data/Shared.png", "inner");
  MakeFile("mods/m/Data/Shared.png", "outer");
  InitMods();
  ASSERT_EQ(modList.size(), 1u);
  const auto& files = modList[0].fileMap;
  // Three files give two keys, because both copies of Shared.png shorten to "data/shared.png". The
  // one met first stays, so the outcome depends on the walk being sorted.
  EXPECT_EQ(files.size(), 2u);
  // The inner marker is the last occurrence: it replaces Data/Ring.png, not a level file.
  EXPECT_EQ(files.at("data/ring.png"), Abs("mods/m/Data/Levels/Data/Ring.png"));
  EXPECT_EQ(files.count("data/levels/data/ring.png"), 0u);
  // "Levels" sorts before "Shared.png", so the walk meets the inner copy first.
  EXPECT_EQ(files.at("data/shared.png"), Abs("mods/m/Data/Levels/Data/Shared.png"));
}

// modconfig.ini gives two separate things. The position of a key, under whichever header, sets the
// order of the records; the switch is looked up by name under exactly "[mods]". So B under
// "[other]" keeps its place but is off, and "[Mods]" keeps the order C, B while switching both
// off.
TEST(ModDiscovery, ModconfigLinesAndTheRecordsTheyGive) {
  struct Case {
    const char* name;
    const char* modconfig;  // nullptr: no modconfig.ini
    // Listed folders come first, in file order, then the unlisted ones by name and switched off. A
    // folder listed twice gets two records, and both take the first value under "[mods]": B=true
    // then B=false gives B=on twice.
    Names records;
    // Saving writes a folder once even when the list holds it twice, and starts the file with an
    // empty line.
    const char* written;
  };
  const Case cases[] = {
      {"no modconfig", nullptr, {"A=off", "B=off", "C=off"}, "\n[mods]\nA=false\nB=false\nC=false\n"},
      {"listed order first, then unlisted",
       "[mods]\nC=true\nA=false\n",
       {"C=on", "A=off", "B=off"},
       "\n[mods]\nC=true\nA=false\nB=false\n"},
      {"folder listed twice",
       "[mods]\nB=true\nB=false\n",
       {"B=on", "B=on", "A=off", "C=off"},
       "\n[mods]\nB=true\nA=false\nC=false\n"},
      {"key under another section",
       "[other]\nB=true\n[mods]\nC=true\n",
       {"B=off", "C=on", "A=off"},
       "\n[mods]\nB=false\nC=true\nA=false\n"},
      {"same key true under mods",
       "[other]\nB=false\n[mods]\nB=true\n",
       {"B=on", "B=on", "A=off", "C=off"},
       "\n[mods]\nB=true\nA=false\nC=false\n"},
      {"spaces around =", "[mods]\nB = true\n", {"A=off", "B=off", "C=off"}, "\n[mods]\nA=false\nB=false\nC=false\n"},
      {"capitalised header",
       "[Mods]\nC=true\nB=true\n",
       {"C=off", "B=off", "A=off"},
       "\n[mods]\nC=false\nB=false\nA=false\n"},
      {"keys before any header",
       "C=true\n[mods]\nA=true\n",
       {"C=off", "A=on", "B=off"},
       "\n[mods]\nC=false\nA=true\nB=false\n"},
      {"deleted mod.ini and missing folder",
       "[mods]\nGone=true\nNoIni=true\nA=true\n",
       {"A=on", "B=off", "C=off"},
       "\n[mods]\nA=true\nB=false\nC=false\n"},
      {"other letter case than on disk",
       "[mods]\nb=true\n",
       {"A=off", "B=off", "C=off"},
       "\n[mods]\nA=false\nB=false\nC=false\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    for (const char* name : {"A", "B", "C"})
      MakeFile(std::string("mods/") + name + "/mod.ini", "Name=" + std::string(name) + "\n");
    // This folder has data but no mod.ini, so listing it as true in modconfig.ini must still give
    // no record.
    MakeFile("mods/NoIni/Data/x.png", "");
    if (c.modconfig) MakeFile("mods/modconfig.ini", c.modconfig);
    EXPECT_EQ(RunAndSave(), c.written) << c.name;
    EXPECT_EQ(Folders(), c.records) << c.name;
    // No temporary file may be left beside modconfig.ini once saving is done.
    EXPECT_EQ(ReadTestFile("mods/modconfig.ini.tmp"), "<missing>");
  }
}

TEST(ModDiscovery, PriorityIsListOrderAndOnlyActiveModsRedirect) {
  ScratchFolder folder;
  for (const char* name : {"First", "Second", "Off"}) {
    MakeFile(std::string("mods/") + name + "/mod.ini", "");
    // Three mods supply the same Logo.png. Second wins because modconfig.ini lists it ahead of
    // First, although First sorts earlier by name.
    MakeFile(std::string("mods/") + name + "/Data/Title/Logo.png", name);
  }
  MakeFile("mods/Off/Data/Title/Only.png", "off");
  MakeFile("mods/Second/Data/Title/Second.png", "second");
  MakeFile("mods/modconfig.ini", "[mods]\nSecond=true\nOff=false\nFirst=true\n");
  InitMods();
  EXPECT_EQ(Folders(), (Names{"Second=on", "Off=off", "First=on"}));
  EXPECT_EQ(Redirect("Data/Title/Logo.png"), Abs("mods/Second/Data/Title/Logo.png"));
  EXPECT_EQ(Redirect("Data/Title/Second.png"), Abs("mods/Second/Data/Title/Second.png"));
  // Only the switched-off mod has this file, so the request must come back unchanged.
  EXPECT_EQ(Redirect("Data/Title/Only.png"), "Data/Title/Only.png");
}

// The setting in force is the player's own choice or that of a switched-on mod. The player's
// choice is kept apart in skipStartMenuSaved, so a mod's wish lasts only while the mod is on.
TEST(ModDiscovery, SkipStartMenuOnlyWhileTheModIsOn) {
  struct Case {
    bool userSkip;
    const char* modconfig;
    bool skip;
  };
  const Case cases[] = {
      {false, "[mods]\nSkipper=true\n", true},
      {false, "[mods]\nSkipper=false\n", false},
      {true, "[mods]\nSkipper=false\n", true},
      {false, "[mods]\nQuiet=true\n", false},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    MakeFile("settings.ini", std::string("[Game]\nSkipStartMenu=") + (c.userSkip ? "true" : "false") + "\n");
    MakeFile("mods/Skipper/mod.ini", "SkipStartMenu=TRUE\n");
    MakeFile("mods/Quiet/mod.ini", "[Other]\nSkipStartMenu=true\n");  // under a section: not read
    MakeFile("mods/modconfig.ini", c.modconfig);
    // Settings are read before the mods, because InitMods builds the value in force from the saved
    // one.
    InitUserdata();
    InitMods();
    EXPECT_EQ(Settings.skipStartMenu, c.skip) << c.modconfig;
    EXPECT_EQ(Settings.skipStartMenuSaved, c.userSkip);
    // In the first case the value in force is true and the player's is false. The file must get
    // false, or the mod's wish would remain after the mod is switched off.
    WriteSettings();
    SaveMods();
    IniParser written("settings.ini");
    // Starts as the opposite of the expected value, so the check below passes only if GetBool
    // really stores what it read.
    bool saved = !c.userSkip;
    EXPECT_TRUE(written.GetBool("Game", "SkipStartMenu", &saved));
    EXPECT_EQ(saved, c.userSkip) << c.modconfig;
  }
}

TEST(ModDiscovery, NoModsFolderOrAFileInItsPlace) {
  {
    ScratchFolder folder;
    // The two values are set apart by hand: with no mods at all, InitMods must still bring the one
    // in force back to the saved one.
    Settings.skipStartMenuSaved = true;
    Settings.skipStartMenu = false;
    InitMods();
    EXPECT_TRUE(modList.empty());
    EXPECT_TRUE(Settings.skipStartMenu);
    SaveMods();
    // Saving must not create a mods folder for a player who has none.
    EXPECT_FALSE(fs::exists("mods"));
  }
  {
    ScratchFolder folder;
    MakeFile("mods", "a file");
    InitMods();
    SaveMods();
    EXPECT_TRUE(modList.empty());
    // A plain file called "mods" is neither read as a folder nor replaced when saving.
    EXPECT_EQ(ReadTestFile("mods"), "a file");
  }
}

TEST(ModDiscovery, OverlongNamesPathsAndValuesAreSkippedNotCut) {
  ScratchFolder folder;
  // Joining an empty name leaves a trailing separator, so base.size() plus the size of a relative
  // path is the full length.
  const std::string base = Abs("");
  // Folder names: 63 characters is a mod; 64 is not, and a modconfig key of 64
  // must not be cut into the name of the 63-character mod.
  const std::string name63(63, 'n');
  const std::string name64(64, 'n');
  MakeFile("mods/" + name63 + "/mod.ini", "");
  MakeFile("mods/" + name64 + "/mod.ini", "");
  MakeFile("mods/modconfig.ini", "[mods]\n" + name64 + "=true\n");

  // Values: 255 characters is kept whole; 256 leaves the mod out.
  MakeFile("mods/Wide/mod.ini", "Description=" + std::string(255, 'd') + "\n");
  MakeFile("mods/TooWide/mod.ini", "Name=ok\nAuthor=" + std::string(256, 'a') + "\n");

  // Paths: a key part of 127 is used, 128 is not; a full path over 255 is not.
  MakeFile("mods/Paths/mod.ini", "");
  const std::string prefix = "mods/Paths/";
  const std::string key127 = "Data/" + std::string(118, 'k') + ".png";  // 5 + 118 + 4
  const std::string key128 = "Data/" + std::string(119, 'k') + ".png";
  // The full path must also stay within 255. The prefix takes 11 characters and the key 127, which
  // leaves 117 for the scratch folder with its separator; a longer one would make this check fail.
  MakeFile(prefix + key127, "");
  MakeFile(prefix + key128, "");
  // Folders of 21 characters, separator included, are added until the path reaches 250. The 11 of
  // "/Data/x.png" then bring it to at least 261.
  std::string deep = prefix + "Data/Levels";
  while (base.size() + deep.size() < 250) deep += "/" + std::string(20, 'f');
  MakeFile(deep + "/Data/x.png", "");  // key short, full path over 255
  ASSERT_GT(Abs(deep + "/Data/x.png").size(), 255u);

  // TooWide and the 64-character folder are gone altogether. Capitals sort before lower case,
  // which puts the long name last; it is off, so the longer key did not switch it on.
  EXPECT_EQ(RunAndSave(), "\n[mods]\nPaths=false\nWide=false\n" + name63 + "=false\n");
  ASSERT_EQ(Folders(), (Names{"Paths=off", "Wide=off", name63 + "=off"}));
  const auto& files = modList[0].fileMap;
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, Abs(prefix + key127));
  EXPECT_EQ(modList[1].description, std::string(255, 'd'));
}

TEST(ModDiscovery, FolderNamesThatCannotBeModconfigKeys) {
  ScratchFolder folder;
  // These names hold characters that would split, comment out or break a line of modconfig.ini, or
  // have edge spaces. Written as keys they could not be read back as the same folder, so they get
  // no record.
  const char* bad[] = {"a=b", "semi;colon", "tab\tname", "line\nbreak", "[bracket", "#hash", " lead", "trail "};
  for (const char* name : bad) MakeFile(std::string("mods/") + name + "/mod.ini", "SkipStartMenu=true\n");
  MakeFile("mods/Good/mod.ini", "");
  // "../mods/Good" leads to a real mod when used as a path, but a key has to be a plain folder
  // name. It is passed over, and Good stays off as an unlisted folder.
  MakeFile("mods/modconfig.ini", "[mods]\n../mods/Good=true\n.=true\n[bracket=true\n trail =true\n");
  EXPECT_EQ(RunAndSave(), "\n[mods]\nGood=false\n");
  EXPECT_EQ(Folders(), (Names{"Good=off"}));
  // The rewritten file reads back to the same list.
  InitMods();
  EXPECT_EQ(Folders(), (Names{"Good=off"}));
}

TEST(ModDiscovery, FilesystemErrorsLeaveOutOnlyWhatCannotBeRead) {
  ScratchFolder folder;
  fs::create_directories("mods");
  // The broken link is listed first in modconfig.ini and also sits among the folders. Neither
  // encounter may stop Linked and Zed from being found.
  fs::create_symlink("Loop", "mods/Loop");  // a link to itself: every status query fails
  MakeFile("mods/Linked/mod.ini", "");
  MakeFile("mods/Linked/Data/Title/Logo.png", "x");
  fs::create_symlink("A-Loop", "mods/Linked/Data/Title/A-Loop");           // met before Logo.png
  fs::create_symlink("../../Linked/Data", "mods/Linked/Data/Title/Back");  // a linked folder: not entered
  MakeFile("mods/Zed/mod.ini", "");                                        // listed after the broken entry
  MakeFile("mods/modconfig.ini", "[mods]\nLoop=true\nLinked=true\n");
  EXPECT_EQ(RunAndSave(), "\n[mods]\nLinked=true\nZed=false\n");
  ASSERT_EQ(Folders(), (Names{"Linked=on", "Zed=off"}));
  // The entry for Logo.png shows that the walk carried on after the link it could not query.
  EXPECT_EQ(modList[0].fileMap.size(), 1u);
  EXPECT_EQ(modList[0].fileMap.count("data/title/logo.png"), 1u);
}

TEST(ModDiscovery, UnreadableWorkingFolderStartsWithoutMods) {
  ScratchFolder folder;
  fs::create_directories("gone");
  ASSERT_EQ(chdir("gone"), 0);
  // With the working folder deleted, asking for the current path fails, and the throwing form of
  // that call would end start-up. InitMods, SaveMods and ScanModFolder must all keep the error to
  // themselves.
  fs::remove(fs::current_path());
  EXPECT_NO_THROW(InitMods());
  EXPECT_TRUE(modList.empty());
  EXPECT_NO_THROW(SaveMods());
  ModInfo mod;
  mod.folder = "x";
  EXPECT_NO_THROW(ScanModFolder(&mod));
}

TEST(ModDiscovery, ResolvePathAndLoadModContracts) {
  ScratchFolder folder;
  fs::create_directories("Mixed/Inner");
  // The last name is matched without regard to letter case and comes back as spelled on disk. With
  // no match the name is returned as given, but a missing parent folder throws, so callers have to
  // be ready for that.
  EXPECT_EQ(ResolvePath("mixed"), fs::current_path() / "Mixed");
  EXPECT_EQ(ResolvePath("Mixed/INNER"), fs::current_path() / "Mixed/Inner");
  EXPECT_EQ(ResolvePath("absent"), fs::current_path() / "absent");
  EXPECT_EQ(ResolvePath(fs::current_path() / "MIXED"), fs::current_path() / "Mixed");
  EXPECT_THROW(ResolvePath("no-such-folder/x"), fs::filesystem_error);

  // A null record is refused with false. ScanModFolder takes null as well, in the last line of
  // this test, and simply returns.
  EXPECT_FALSE(LoadMod(nullptr, "mods", "x", true));
  MakeFile("mods/A/mod.ini", "Name=A\nSkipStartMenu=1\n");
  MakeFile("mods/A/Data/a.png", "");
  ModInfo scratch;
  const std::string modsFolder = Abs("mods");
  // The switch comes from the caller, not from mod.ini. "1" counts as true for SkipStartMenu, and
  // a successful load also fills the file table.
  ASSERT_TRUE(LoadMod(&scratch, modsFolder, "A", true));
  EXPECT_EQ(scratch.name, "A");
  EXPECT_TRUE(scratch.active);
  EXPECT_TRUE(scratch.skipStartMenu);
  EXPECT_EQ(scratch.fileMap.size(), 1u);
  // Reusing the record for a folder that is no mod empties it.
  EXPECT_FALSE(LoadMod(&scratch, modsFolder, "B", true));
  EXPECT_EQ(scratch.name, "");
  EXPECT_EQ(scratch.folder, "");
  EXPECT_FALSE(scratch.active);
  EXPECT_TRUE(scratch.fileMap.empty());
  ScanModFolder(nullptr);
}
