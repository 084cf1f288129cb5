#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mods/ModAPI.h"

namespace {

ModInfo MakeMod(const char* folder, bool active, std::initializer_list<std::pair<std::string, std::string>> files) {
  ModInfo mod;
  mod.folder = folder;
  mod.active = active;
  for (const auto& f : files) mod.fileMap[f.first] = f.second;
  return mod;
}

// Redirects a copy of path in a caller-sized buffer, as the loaders do.
std::string Redirect(const char* path) {
  char buffer[264];
  std::strcpy(buffer, path);
  ModFilePath(buffer);
  return buffer;
}

const char* DRAVO_KEY = "data/characters/dravo.tmf";
const char* MOD_A = "/game/mods/A/Data/Characters/Dravo.tmf";
const char* MOD_B = "/game/mods/B/Data/Characters/Dravo.tmf";

}  // namespace

TEST(ModApi, EmptyListChangesNothing) {
  EXPECT_EQ(activeMod, -1);
  EXPECT_EQ(Redirect("Data/Characters/Dravo.tmf"), "Data/Characters/Dravo.tmf");
}

TEST(ModApi, LetterCaseNeverMattersButEveryOtherByteDoes) {
  modList.push_back(MakeMod("A", true, {{DRAVO_KEY, MOD_A}}));
  EXPECT_EQ(Redirect("Data/Characters/Dravo.tmf"), MOD_A);
  EXPECT_EQ(Redirect("DATA/CHARACTERS/DRAVO.TMF"), MOD_A);
  EXPECT_EQ(Redirect("data/characters/dravo.tmf"), MOD_A);
  // Separators and dot segments are not normalised: a different key.
  EXPECT_EQ(Redirect("Data\\Characters\\Dravo.tmf"), "Data\\Characters\\Dravo.tmf");
  EXPECT_EQ(Redirect("./Data/Characters/Dravo.tmf"), "./Data/Characters/Dravo.tmf");
  EXPECT_EQ(Redirect("Data/Characters/Dravo.png"), "Data/Characters/Dravo.png");
}

TEST(ModApi, FirstActiveModWinsAndInactiveModsAreNeverUsed) {
  modList.push_back(MakeMod("Off", false, {{DRAVO_KEY, "/off/Dravo.tmf"}, {"data/only/off.png", "/off/off.png"}}));
  modList.push_back(MakeMod("A", true, {{DRAVO_KEY, MOD_A}}));
  modList.push_back(MakeMod("B", true, {{DRAVO_KEY, MOD_B}, {"data/b.png", "/b/b.png"}}));
  EXPECT_EQ(Redirect("Data/Characters/Dravo.tmf"), MOD_A);
  EXPECT_EQ(Redirect("Data/b.png"), "/b/b.png");                  // later mods still fill gaps
  EXPECT_EQ(Redirect("Data/Only/Off.png"), "Data/Only/Off.png");  // even when no one else has it
}

TEST(ModApi, ActiveModSelectsOneRecord) {
  modList.push_back(MakeMod("A", true, {{DRAVO_KEY, MOD_A}}));
  modList.push_back(MakeMod("B", true, {{DRAVO_KEY, MOD_B}}));
  modList.push_back(MakeMod("Off", false, {{DRAVO_KEY, "/off/Dravo.tmf"}}));
  struct Case {
    int32_t selector;
    std::string expected;
  } cases[] = {
      {1, MOD_B},
      {0, MOD_A},
      {2, "Data/Characters/Dravo.tmf"},   // inactive selected mod
      {3, "Data/Characters/Dravo.tmf"},   // past the end
      {-2, "Data/Characters/Dravo.tmf"},  // negative, not -1
  };
  for (const Case& c : cases) {
    activeMod = c.selector;
    EXPECT_EQ(Redirect("Data/Characters/Dravo.tmf"), c.expected) << "activeMod " << c.selector;
  }
}

TEST(ModApi, SecondRedirectionLeavesTheBufferAlone) {
  modList.push_back(MakeMod("A", true, {{DRAVO_KEY, MOD_A}}));
  char buffer[264];
  std::strcpy(buffer, "Data/Characters/Dravo.tmf");
  ModFilePath(buffer);
  ASSERT_STREQ(buffer, MOD_A);
  ModFilePath(buffer);
  EXPECT_STREQ(buffer, MOD_A);
}

TEST(ModApi, OverlongPathsNeverOverrunTheBuffer) {
  // A 256-character request is left as it is, even when a mod holds its key.
  std::string longPath = "Data/" + std::string(251, 'a');
  std::string longKey = longPath;
  longKey[0] = 'd';
  modList.push_back(MakeMod("A", true, {{longKey, "/short"}}));
  std::vector<char> buffer(longPath.begin(), longPath.end());
  buffer.push_back('\0');
  ModFilePath(buffer.data());
  EXPECT_EQ(std::string(buffer.data()), longPath);

  // A table path too long for a 256-byte buffer is passed over for the next mod.
  modList.clear();
  modList.push_back(MakeMod("Long", true, {{"data/x.png", "/" + std::string(300, 'p')}}));
  modList.push_back(MakeMod("B", true, {{"data/x.png", "/b/x.png"}}));
  char small[256];
  std::strcpy(small, "Data/x.png");
  ModFilePath(small);
  EXPECT_STREQ(small, "/b/x.png");
}
