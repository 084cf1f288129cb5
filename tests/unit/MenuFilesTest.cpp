#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "frontend/TitleScreen.h"

#if defined(__SANITIZE_ADDRESS__)
// Part of the sanitizer runtime's allocator interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
static size_t GetHeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
static size_t GetHeapInUse() { return mallinfo2().uordblks; }
#endif

namespace {

// The glyph codes of plain text, as the menu stores them.
std::vector<int> GlyphsOf(const std::string& text) {
  std::vector<int> out;
  for (char c : text) out.push_back(ConvertGlyph(c));
  return out;
}

std::vector<int> LineGlyphs(const TextMenu& menu, int line) {
  const TextMenuItem& item = menu.items[line];
  return std::vector<int>(item.text, item.text + item.length);
}

std::vector<int> Flags(const TextMenu& menu) {
  return std::vector<int>(menu.selectFlags, menu.selectFlags + menu.count);
}

std::string Directory(int entry) {
  const LDirectoryEntry& e = LDirectory[entry];
  int n = e.directoryLength < 4 ? e.directoryLength : 4;
  return std::string(e.directory, n);
}

std::string Act(int entry) {
  const LDirectoryEntry& e = LDirectory[entry];
  int n = e.actLength < 4 ? e.actLength : 4;
  return std::string(e.act, n);
}

}  // namespace

TEST(MenuFiles, ZoneFileGivesTitleHeadingAndZones) {
  DataFolder folder;
  WriteTestFile("Data/Title/Zones.mdf",
                "SELECT ZONE^\r\n"
                "GROUP ONE^^^1^\r\n"
                "TEST ZONE^TestZone^1^0^ignored^\r\n"
                "OTHER ZONE^R2^12345^01^\r\n");
  TextMenu menu = {};
  menu.selection = 5;
  menu.marked = 7;
  LoadZoneMenu(&menu);
  ASSERT_EQ(menu.count, 4);
  EXPECT_EQ(LineGlyphs(menu, 0), GlyphsOf("SELECT ZONE"));
  EXPECT_EQ(LineGlyphs(menu, 1), GlyphsOf("GROUP ONE"));
  EXPECT_EQ(LineGlyphs(menu, 3), GlyphsOf("OTHER ZONE"));
  // "1" starts a heading; "01" does not.
  EXPECT_EQ(Flags(menu), (std::vector<int>{0, 1, 0, 0}));
  // Rows 1..3 are entries 0..2; the heading's empty fields record length 0.
  ASSERT_NE(LDirectory, nullptr);
  EXPECT_EQ(LDirectory[0].directoryLength, 0);
  EXPECT_EQ(LDirectory[0].actLength, 0);
  EXPECT_EQ(Directory(1), "Test");
  EXPECT_EQ(LDirectory[1].directoryLength, 8);
  EXPECT_EQ(Act(1), "1");
  EXPECT_EQ(Directory(2), "R2");
  EXPECT_EQ(Act(2), "1234");
  EXPECT_EQ(LDirectory[2].actLength, 5);
  EXPECT_EQ(menu.selection, 0);
  EXPECT_EQ(menu.marked, 0);
  EXPECT_EQ(menu.alignment, 1);
  EXPECT_EQ(menu.highlightMode, 3);
  ReleaseTextMenu(&menu);
}

// The folder and act are also kept whole, for the paths of the chosen zone;
// a field is cut at 31 characters, so the longest kept names are 31 long.
TEST(MenuFiles, ZoneFileKeepsWholeFolderAndActNames) {
  DataFolder folder;
  const std::string longFolder(40, 'F');
  WriteTestFile("Data/Title/Zones.mdf",
                "SELECT ZONE^\r\nGROUP^^^1^\r\nTEST ZONE^TestZone^12345^0^\r\nLONG^" + longFolder + "^7^0^\r\n");
  TextMenu menu = {};
  LoadZoneMenu(&menu);
  ASSERT_EQ(menu.count, 4);
  EXPECT_STREQ(LDirectory[0].directoryName, "");
  EXPECT_STREQ(LDirectory[0].actName, "");
  EXPECT_STREQ(LDirectory[1].directoryName, "TestZone");
  EXPECT_STREQ(LDirectory[1].actName, "12345");
  EXPECT_EQ(std::string(LDirectory[2].directoryName), std::string(31, 'F'));
  EXPECT_STREQ(LDirectory[2].actName, "7");
  ReleaseTextMenu(&menu);
}

TEST(MenuFiles, HeadingFlagAndDirectoryLength) {
  struct Case {
    const char* line;
    int flag;
    const char* directory;
    int directoryLength;
  } cases[] = {
      {"Z^ABCDEF^1^10^\r\n", 1, "ABCD", 6},
      {"Z^AB^1^01^\r\n", 0, "AB", 2},
      {"Z^AB^1^^\r\n", 0, "AB", 2},
      {"Z^AB^1^1\r\n", 0, "AB", 2},  // field 3 never ended by "^"
  };
  for (const Case& c : cases) {
    DataFolder folder;
    WriteTestFile("Data/Title/Zones.mdf", std::string("TITLE^\r\n") + c.line);
    TextMenu menu = {};
    LoadZoneMenu(&menu);
    ASSERT_EQ(menu.count, 2) << c.line;
    EXPECT_EQ(menu.selectFlags[1], c.flag) << c.line;
    EXPECT_EQ(Directory(0), c.directory) << c.line;
    EXPECT_EQ(LDirectory[0].directoryLength, c.directoryLength) << c.line;
    ReleaseTextMenu(&menu);
  }
}

TEST(MenuFiles, CharacterFileTakesTextsOnly) {
  DataFolder folder;
  WriteTestFile("Data/Title/Characters.mdf", "CHARACTERS^\r\nDRAVO^1^2^3^4^\r\nKELTO^\r\nNO TEXT END\r\n");
  TextMenu menu = {};
  LoadCharacterMenu(&menu);
  ASSERT_EQ(menu.count, 4);
  EXPECT_EQ(LineGlyphs(menu, 0), GlyphsOf("CHARACTERS"));
  EXPECT_EQ(LineGlyphs(menu, 1), GlyphsOf("DRAVO"));
  EXPECT_EQ(LineGlyphs(menu, 2), GlyphsOf("KELTO"));
  // A text not followed by "^" leaves its line without text.
  EXPECT_EQ(menu.items[3].text, nullptr);
  EXPECT_EQ(menu.items[3].length, 0);
  EXPECT_EQ(Flags(menu), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(menu.alignment, 0);
  EXPECT_EQ(menu.highlightMode, 1);
  // The character file refills the table too (with nothing).
  EXPECT_EQ(LDirectoryCount, 5);
  ReleaseTextMenu(&menu);
}

TEST(MenuFiles, LineFeedsAlonePutEveryTextOnLineZero) {
  DataFolder folder;
  WriteTestFile("Data/Title/Zones.mdf", "FIRST^\nSECOND^AB^1^1^\nTHIRD^\n");
  TextMenu menu = {};
  LoadZoneMenu(&menu);
  ASSERT_EQ(menu.count, 3);
  // Without a carriage return the field number never starts over either, so
  // the first text is the only field 0 and stays.
  EXPECT_EQ(LineGlyphs(menu, 0), GlyphsOf("FIRST"));
  EXPECT_EQ(menu.items[1].length, 0);
  EXPECT_EQ(menu.items[2].length, 0);
  // Line 0 has no row in the table: its directory, act and flag are dropped.
  EXPECT_EQ(Flags(menu), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(LDirectory[0].directoryLength, 0);
  ReleaseTextMenu(&menu);
}

// Files that came from outside: none may crash or write out of bounds
// (the sanitizers watch), and each gives a sound menu.
TEST(MenuFiles, MalformedFilesGiveSoundMenus) {
  std::string longText(40, 'W');
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    int count;
    int line0Length, line1Length;
    int row1Directory = 0;
  } cases[] = {
      {"missing", false, "", 0, 0, 0},
      {"empty", true, "", 0, 0, 0},
      {"no line feeds", true, "TITLE^\rZONE^AB^1^1^\r", 0, 0, 0},
      {"title carries zone fields", true, "TITLE^AB^1^1^\r\nZONE^CD^2^0^\r\n", 2, 5, 4, 2},
      {"more returns than feeds", true, "A^\rB^X^Y^1^\rC^\r\rD^\r\n", 1, 1, 0},
      {"text past the last feed", true, "A^\r\nB^CD^1^1^", 1, 1, 0},
      {"long fields", true,
       longText + "^" + longText + "^" + longText + "^1^\r\n" + longText + "^" + longText + "^" + longText + "^1^\r\n",
       2, 31, 31, 31},
      {"only carets", true, std::string(1000, '^') + "\r\n", 1, 0, 0},
      {"binary", true, std::string("\0\xff\x80^\r\n\0\r\n", 9), 2, 3, 0},
  };
  for (const Case& c : cases) {
    for (bool zones : {false, true}) {
      DataFolder folder;
      const char* path = zones ? "Data/Title/Zones.mdf" : "Data/Title/Characters.mdf";
      if (c.exists) WriteTestFile(path, c.bytes);
      TextMenu menu = {};
      if (zones) {
        LoadZoneMenu(&menu);
      } else {
        LoadCharacterMenu(&menu);
      }
      ASSERT_EQ(menu.count, c.count) << c.name;
      EXPECT_EQ(LDirectoryCount, c.count + 1) << c.name;
      if (c.count > 0) {
        EXPECT_EQ(menu.items[0].length, c.line0Length) << c.name;
        // The title line has no row: its fields never flag it.
        EXPECT_EQ(menu.selectFlags[0], 0) << c.name;
      }
      if (c.count > 1) {
        EXPECT_EQ(menu.items[1].length, c.line1Length) << c.name;
        // Row 1 holds line 1's directory, cut to 31 characters.
        if (zones) { EXPECT_EQ(LDirectory[0].directoryLength, c.row1Directory) << c.name; }
      }
      ReleaseTextMenu(&menu);
    }
  }
}

TEST(MenuFiles, RebuildsReleaseWhatTheyReplace) {
  DataFolder folder;
  WriteTestFile("Data/Title/Zones.mdf", "SELECT ZONE^\r\nGROUP^^^1^\r\nTEST ZONE^TestZone^1^0^\r\nOTHER^R2^2^0^\r\n");
  WriteTestFile("Data/Title/Characters.mdf", "CHARACTERS^\r\nDRAVO^\r\n");
  TextMenu menu = {};
  // Warm up, so the allocator's own first-use memory is not counted.
  for (int i = 0; i < 10; ++i) {
    LoadZoneMenu(&menu);
    LoadCharacterMenu(&menu);
  }
  size_t before = GetHeapInUse();
  for (int i = 0; i < 10000; ++i) {
    if (i % 2) {
      LoadZoneMenu(&menu);
    } else {
      LoadCharacterMenu(&menu);
    }
    SetGameText("REWRITTEN LINE", &menu, 1, 14);
  }
  LoadZoneMenu(&menu);
  size_t after = GetHeapInUse();
  EXPECT_LT(after, before + 4096) << "before " << before << ", after " << after;
  ReleaseTextMenu(&menu);
}
