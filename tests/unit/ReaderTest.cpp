/*
 * Tests three layers that build on one another: a cursor that reads little-endian values from a
 * byte buffer, a loader that turns a path into a heap array and a length, and a table of level
 * directories from which such paths are composed. The file tests construct a DataFolder before
 * writing their files, and release each loaded array themselves with delete[]. The directory tests
 * share the globals LDirectory and LDirectoryCount, so each starts by calling AllocateDirectories
 * for a table of its own. Setters number rows from 1 while loaders and the array count from 0, so
 * row 2 is LDirectory[1].
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "mods/ModAPI.h"

TEST(Reader, CursorReadsLittleEndianAndStopsAtTheEnd) {
  // One byte, then 0x1234, 0x12345678 and 1.0f (0x3f800000), each low byte first. That takes 11 of
  // the 12 bytes and leaves 0xAA over for the end checks.
  const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3f, 0xAA};
  ByteCursor cursor;
  InitCursor(&cursor, bytes, sizeof bytes);
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  float f;
  EXPECT_TRUE(ReadU8(&cursor, &u8));
  EXPECT_EQ(u8, 0x01);
  EXPECT_TRUE(ReadU16(&cursor, &u16));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_TRUE(ReadU32(&cursor, &u32));
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_TRUE(ReadFloat(&cursor, &f));
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(GetCursorRemaining(&cursor), 1u);
  EXPECT_FALSE(CheckCursorRemaining(&cursor, 2));

  // A read that does not fit fails, yields 0, and every later read fails too.
  EXPECT_FALSE(ReadU16(&cursor, &u16));
  EXPECT_EQ(u16, 0);
  EXPECT_TRUE(cursor.failed);
  // One byte is still unread, so this read would fit by size; it fails because the earlier failure
  // sticks, and the remaining count drops to 0 for the same reason.
  EXPECT_FALSE(ReadU8(&cursor, &u8));
  EXPECT_EQ(GetCursorRemaining(&cursor), 0u);
}

TEST(Reader, CursorRefusesHugeCounts) {
  const uint8_t bytes[4] = {};
  ByteCursor cursor;
  InitCursor(&cursor, bytes, sizeof bytes);
  // Adding SIZE_MAX to a position could wrap round to a small number, so the count has to be
  // refused without relying on such a sum.
  EXPECT_FALSE(SkipBytes(&cursor, SIZE_MAX));
  // Start afresh, so that the next read fails on its own count and not on the skip's failure.
  InitCursor(&cursor, bytes, sizeof bytes);
  uint8_t out[8];
  // The output has room for 8 bytes; it is the 4-byte source that cannot supply 5.
  EXPECT_FALSE(ReadBytes(&cursor, out, 5));
}

TEST(Reader, LoadFileReadsWholeFiles) {
  DataFolder folder;
  WriteTestFile("Data/empty.bin", std::vector<uint8_t>{});
  WriteTestFile("Data/three.bin", std::vector<uint8_t>{7, 0, 9});

  FileInfo info;
  LoadFile(&info, "Data/empty.bin");
  EXPECT_EQ(info.length, 0);
  ASSERT_NE(info.data, nullptr);  // a 1-byte array for an empty file
  delete[] info.data;

  LoadFile(&info, "Data/three.bin");
  ASSERT_EQ(info.length, 3);
  EXPECT_EQ(info.data[0], 7);
  EXPECT_EQ(info.data[2], 9);
  delete[] info.data;

  // info still holds the pointer just freed, so the null check below also shows that a failed load
  // overwrites the old fields.
  LoadFile(&info, "Data/missing.bin");
  EXPECT_EQ(info.length, 0);
  EXPECT_EQ(info.data, nullptr);

  // A folder is not a file.
  LoadFile(&info, "Data");
  EXPECT_EQ(info.length, 0);
  EXPECT_EQ(info.data, nullptr);
}

TEST(Reader, LoadFileRefusesPathsOverTheLimit) {
  DataFolder folder;
  // An existing file whose relative path is 256 characters long.
  std::string path = "Data";
  while (path.size() < 200) path += "/" + std::string(50, 'd');
  // The loop adds 51 characters a turn, 4 to 55, 106, 157 and 208, then stops; a slash and 46 more
  // make 255. Splitting the path keeps each single name short enough for the file system.
  path += "/" + std::string(255 - path.size() - 1, 'f');
  ASSERT_EQ(path.size(), 255u);
  WriteTestFile(path, "ok");
  FileInfo info;
  LoadFile(&info, path.c_str());
  EXPECT_EQ(info.length, 2);  // 255 characters is still fine
  delete[] info.data;

  // One more character makes 256. The file is really written, so the empty result comes from the
  // length limit and not from a missing file.
  std::string longer = path + "x";
  WriteTestFile(longer, "too long");
  LoadFile(&info, longer.c_str());
  EXPECT_EQ(info.length, 0);
  EXPECT_EQ(info.data, nullptr);
}

TEST(Reader, LoadFileFollowsTheModRedirection) {
  DataFolder folder;
  WriteTestFile("Data/Menu.mdf", "game");
  WriteTestFile("mods/M/Data/Menu.mdf", "mod");
  ModInfo mod;
  mod.active = true;
  // The key is the game path in lower case, though the request below uses capitals; the value is
  // the full path of the replacement.
  mod.fileMap["data/menu.mdf"] = folder.Path() + "/mods/M/Data/Menu.mdf";
  modList.push_back(mod);
  FileInfo info;
  LoadFile(&info, "Data/Menu.mdf");
  // The two files differ in length, 4 bytes against 3, and the assertion stops the test before
  // memcmp could read past a shorter array.
  ASSERT_EQ(info.length, 3);
  EXPECT_EQ(std::memcmp(info.data, "mod", 3), 0);
  delete[] info.data;
}

// ---- Level data directories --------------------------------------------------

namespace {

// Returns the path composed for a zero-based index, with the whole of name appended because its
// full length is passed.
std::string ComposedPath(int index, const char* name) {
  char path[PATH_BUFFER_SIZE];
  LoadDirectoryGraphic(index, name, static_cast<int>(std::strlen(name)), path);
  return path;
}

}  // namespace

TEST(Reader, DirectoryCompositionUsesAtMostFourCharacters) {
  AllocateDirectories(3);
  // The table gets one entry more than the number asked for.
  ASSERT_EQ(LDirectoryCount, 4);
  SetLevelDirectory("R1", 2, 1);
  SetLevelDirectory("ABCDEFG", 7, 2);
  SetLevelDirectory("", 0, 3);
  EXPECT_EQ(ComposedPath(0, "/Level.lmf"), "Data/Levels/R1/Level.lmf");
  EXPECT_EQ(LDirectory[1].directoryLength, 7);  // stored as given
  EXPECT_EQ(ComposedPath(1, "/Level.lmf"), "Data/Levels/ABCD/Level.lmf");
  EXPECT_EQ(ComposedPath(2, "/Level.lmf"), "Data/Levels//Level.lmf");
  EXPECT_EQ(ComposedPath(2, "x"), "Data/Levels/x");

  // nameLength 0 or negative appends no name; a positive one takes exactly that many bytes.
  char path[PATH_BUFFER_SIZE];
  LoadDirectoryGraphic(0, "/Level.lmf", 0, path);
  EXPECT_STREQ(path, "Data/Levels/R1");
  LoadDirectoryGraphic(0, "/Level.lmf", -5, path);
  EXPECT_STREQ(path, "Data/Levels/R1");
  // Three bytes of the name are "/Le".
  LoadDirectoryGraphic(0, "/Level.lmf", 3, path);
  EXPECT_STREQ(path, "Data/Levels/R1/Le");
}

TEST(Reader, DirectorySettersCountRowsFromOne) {
  AllocateDirectories(3);
  SetLevelDirectory("R7", 2, 3);
  SetActNumber("2", 1, 3);
  EXPECT_EQ(std::string(LDirectory[2].directory, 2), "R7");
  EXPECT_EQ(LDirectory[2].directoryLength, 2);
  EXPECT_EQ(LDirectory[2].act[0], '2');
  EXPECT_EQ(LDirectory[2].actLength, 1);
  EXPECT_EQ(LDirectory[1].directoryLength, 0);  // neighbours untouched
  EXPECT_EQ(LDirectory[3].directoryLength, 0);

  // Length 0 keeps the stored characters and records 0.
  SetActNumber("9", 0, 3);
  EXPECT_EQ(LDirectory[2].act[0], '2');
  EXPECT_EQ(LDirectory[2].actLength, 0);
}

TEST(Reader, DirectorySettersOutsideTheTableWriteNothing) {
  AllocateDirectories(1);  // two entries: rows 1 and 2
  // Rows 0 and -1 lie below the table, and 3 is the first row past its two entries.
  for (int row : {0, -1, 3, 1000}) {
    SetLevelDirectory("ZZZZ", 4, row);
    SetActNumber("9", 1, row);
  }
  for (int i = 0; i < LDirectoryCount; ++i) {
    EXPECT_EQ(LDirectory[i].directoryLength, 0);
    EXPECT_EQ(LDirectory[i].actLength, 0);
  }
  // And before any table exists at all.
  delete[] LDirectory;
  LDirectory = nullptr;
  LDirectoryCount = 0;
  SetLevelDirectory("R1", 2, 1);
  EXPECT_EQ(LDirectory, nullptr);
}

TEST(Reader, NegativeDirectoryCountIsRejected) {
  AllocateDirectories(2);
  LDirectoryEntry* before = LDirectory;
  // The size is the argument plus one, so -2 asks for -1 entries and new[] throws; the old table
  // must survive that.
  EXPECT_THROW(AllocateDirectories(-2), std::bad_array_new_length);
  EXPECT_EQ(LDirectory, before);
  AllocateDirectories(-1);  // zero entries is a valid, empty table
  EXPECT_EQ(LDirectoryCount, 0);
  // An empty table has no row 1, so this must write nothing.
  SetLevelDirectory("R1", 2, 1);
}

TEST(Reader, DirectoryLoadersComposeAndLoad) {
  DataFolder folder;
  WriteTestFile("Data/Levels/R1/Level.lmf", "plain");
  WriteTestFile("Data/Levels/R1/Act2/Level.lmf", "act two");
  WriteTestFile("Data/Levels/R1/Act/x", "no act");
  AllocateDirectories(2);
  SetLevelDirectory("R1", 2, 1);
  SetActNumber("2", 1, 1);
  // Row 2 names the same folder but gets no act, so its act path uses plain "Act".
  SetLevelDirectory("R1", 2, 2);

  FileInfo info;
  LoadDirectoryFile(&info, 0, "/Level.lmf", 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.data), info.length), "plain");
  delete[] info.data;
  LoadDirectoryActFile(&info, 0, "/Level.lmf", 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.data), info.length), "act two");
  delete[] info.data;
  LoadDirectoryActFile(&info, 1, "/x", 2);  // act length 0
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.data), info.length), "no act");
  delete[] info.data;

  // An index outside the table loads nothing.
  for (int index : {-1, 3, 99}) {
    LoadDirectoryFile(&info, index, "/Level.lmf", 10);
    EXPECT_EQ(info.data, nullptr);
    EXPECT_EQ(info.length, 0);
  }
  // A name that would take the path past 255 characters loads nothing.
  std::string name(300, 'n');
  // "Data/Levels/R1" is 14 characters, so the path would reach 314.
  LoadDirectoryFile(&info, 0, name.c_str(), static_cast<int>(name.size()));
  EXPECT_EQ(info.data, nullptr);
}

TEST(Reader, DirectoryLoadersRedirectIntoMods) {
  DataFolder folder;
  WriteTestFile("Data/Levels/R1/Act1/BG.png", "game");
  WriteTestFile("mods/M/Data/Levels/R1/Act1/BG.png", "mod");
  ModInfo mod;
  mod.active = true;
  mod.fileMap["data/levels/r1/act1/bg.png"] = folder.Path() + "/mods/M/Data/Levels/R1/Act1/BG.png";
  modList.push_back(mod);
  AllocateDirectories(1);
  SetLevelDirectory("r1", 2, 1);  // case differs from the key: still found
  SetActNumber("1", 1, 1);
  FileInfo info;
  // The path is redirected, then redirected again inside LoadFile, which leaves it alone.
  LoadDirectoryActFile(&info, 0, "/BG.png", 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.data), info.length), "mod");
  delete[] info.data;
}

TEST(Reader, CreateDirectoriesFillsSixEntries) {
  // Eight entries, two more than get filled, so that entry 6 can show where the filling stops.
  AllocateDirectories(7);
  CreateDirectories();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(std::string(LDirectory[i].directory, 2), i < 3 ? "R1" : "R2") << i;
    EXPECT_EQ(LDirectory[i].directoryLength, 2);
    EXPECT_EQ(LDirectory[i].actLength, 0);  // acts untouched
  }
  EXPECT_EQ(LDirectory[6].directoryLength, 0);

  // A smaller table is filled only as far as it reaches.
  AllocateDirectories(1);
  CreateDirectories();
  // Two entries exist here, and the last of them is still filled.
  EXPECT_EQ(LDirectory[1].directoryLength, 2);
}
