// Zones: the act layout reader, the start it lays out, switching levels
// (releasing the old one, forgetting what was computed for it), the fall-out
// respawn in the new level, and saving the debug mode's objects as a mod.
#include <SDL.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "config/Ini.h"
#include "core/KeltoEngine.h"
#include "mods/ModAPI.h"
#include "platform/Input.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"
#include "world/Zone.h"

namespace fs = std::filesystem;

namespace {

// Static storage starts as zeros and the tests write nothing here, so a game step that reads its
// keys from this array sees none held. It has 512 entries, as many as SDL has scancodes.
uint8_t TestKeys[512];

// Floats are compared exactly, since a written layout has to read back to the same values. The
// ASSERT on the count leaves this helper before the loop when the lists differ in length; the
// calling test still runs on.
void ExpectLayoutsEqual(const LevelLayout& a, const LevelLayout& b) {
  EXPECT_EQ(a.startX, b.startX);
  EXPECT_EQ(a.startY, b.startY);
  EXPECT_EQ(a.startZ, b.startZ);
  EXPECT_EQ(a.startYaw, b.startYaw);
  EXPECT_EQ(a.cameraX, b.cameraX);
  EXPECT_EQ(a.cameraY, b.cameraY);
  EXPECT_EQ(a.cameraZ, b.cameraZ);
  ASSERT_EQ(a.objectCount, b.objectCount);
  for (int i = 0; i < a.objectCount; i++) {
    EXPECT_EQ(a.objects[i].kind, b.objects[i].kind) << i;
    EXPECT_EQ(a.objects[i].x, b.objects[i].x) << i;
    EXPECT_EQ(a.objects[i].y, b.objects[i].y) << i;
    EXPECT_EQ(a.objects[i].z, b.objects[i].z) << i;
  }
}

// ---- The layout reader ----

struct LayoutCase {
  const char* name;
  const char* text;  // null: no file at all
  bool read;
  float start[4];  // x, y, z, yaw
  float camera[3];
  // Objects kept, object lines skipped as malformed, and objects refused because the list was full
  // are counted apart.
  int objects;
  int skipped;
  int refused;
  // Compared only when objects is above 0, so the empty file's row can leave it blank.
  LayoutObject first;  // the first object, when there is one
};

// In the malformed row the five skipped lines are Ring1 and Ring2 (two and four numbers), Ring3
// (letters), Coin1 (no such kind) and Ring4 (infinite). The line without an equals sign is not
// counted, and neither are the bad Start values, which leave their defaults in place. A file that
// exists replaces the built-in object list even when it lists nothing, while a missing file
// returns false and still fills in the 11 built-in objects.
const LayoutCase LAYOUT_CASES[] = {
    {"normal",
     "[Start]\nX = 100\nY = 20\nZ = -30.5\nYaw = 1.5\n[Camera]\nX = 1\nY = 12\nZ = -40\n"
     "[Objects]\nRing1 = 1, 5, 2\nSpring1 = 3, 1.5, 4\nring.001 = 5,6,7\n",
     true,
     {100, 20, -30.5f, 1.5f},
     {1, 12, -40},
     3,
     0,
     0,
     {OBJECT_RING, 1, 5, 2}},
    {"missing", nullptr, false, {0, 0, 0, 0}, {0, 10, -32}, 11, 0, 0, {OBJECT_RING, -10, 5, -20}},
    {"keys left out keep the built-in start",
     "[Objects]\nSPRING = 9, 8, 7\n",
     true,
     {0, 0, 0, 0},
     {0, 10, -32},
     1,
     0,
     0,
     {OBJECT_SPRING, 9, 8, 7}},
    {"malformed lines are skipped",
     "[Start]\nX = east\nY = nan\nZ = 1e99\nYaw = 0.5\n[Objects]\nRing1 = 1, 2\nRing2 = 1, 2, 3, 4\n"
     "Ring3 = a, b, c\nCoin1 = 1, 2, 3\nRing4 = inf, 0, 0\nRing5 = 4, 5, 6\njunk line without equals\n"
     "Spring1 = 7 , 8 , 9\n",
     true,
     {0, 0, 0, 0.5f},
     {0, 10, -32},
     2,
     5,
     0,
     {OBJECT_RING, 4, 5, 6}},
    {"empty file", "", true, {0, 0, 0, 0}, {0, 10, -32}, 0, 0, 0, {}},
};

TEST(LayoutReader, ReadsATableOfFiles) {
  for (const LayoutCase& c : LAYOUT_CASES) {
    SCOPED_TRACE(c.name);
    // Made anew for each row: the missing row must not find the Act1.ini that the row before it
    // wrote.
    DataFolder folder;
    if (c.text) WriteTestFile("Data/Levels/Z/Act1.ini", std::string(c.text));
    LevelLayout* layout = new LevelLayout();
    EXPECT_EQ(LoadLevelLayout(layout, "Z", "1"), c.read);
    EXPECT_EQ(layout->startX, c.start[0]);
    EXPECT_EQ(layout->startY, c.start[1]);
    EXPECT_EQ(layout->startZ, c.start[2]);
    EXPECT_EQ(layout->startYaw, c.start[3]);
    EXPECT_EQ(layout->cameraX, c.camera[0]);
    EXPECT_EQ(layout->cameraY, c.camera[1]);
    EXPECT_EQ(layout->cameraZ, c.camera[2]);
    EXPECT_EQ(layout->objectCount, c.objects);
    EXPECT_EQ(layout->skippedLines, c.skipped);
    EXPECT_EQ(layout->refusedObjects, c.refused);
    if (c.objects > 0) {
      EXPECT_EQ(layout->objects[0].kind, c.first.kind);
      EXPECT_EQ(layout->objects[0].x, c.first.x);
      EXPECT_EQ(layout->objects[0].y, c.first.y);
      EXPECT_EQ(layout->objects[0].z, c.first.z);
    }
    delete layout;
  }
}

TEST(LayoutReader, KeepsTheFirstObjectsAndRefusesTheRest) {
  DataFolder folder;
  std::string text = "[Objects]\n";
  // 25 more than a layout holds, which is the number that must come back as refused.
  const int listed = LAYOUT_OBJECT_LIMIT + 25;
  // Each ring's x is its place in the list, so a slot's x later tells which line of the file
  // filled it.
  for (int i = 0; i < listed; i++) text += "Ring" + std::to_string(i) + " = " + std::to_string(i) + ", 5, 0\n";
  WriteTestFile("Data/Levels/Z/Act1.ini", text);
  LevelLayout* layout = new LevelLayout();
  ASSERT_TRUE(LoadLevelLayout(layout, "Z", "1"));
  EXPECT_EQ(layout->objectCount, LAYOUT_OBJECT_LIMIT);
  EXPECT_EQ(layout->refusedObjects, 25);
  EXPECT_EQ(layout->objects[LAYOUT_OBJECT_LIMIT - 1].x, float(LAYOUT_OBJECT_LIMIT - 1));
  // Laid out, they fill the start slots and leave CreateObject's alone.
  LayOutLevel(layout);
  // Objects 0 to 5 take slots 0 to 5 and later ones sit four slots higher: object 6 goes to slot
  // 10. The last slot filled is 867, so these checks hold for a limit of 864, whose last object is
  // 863.
  EXPECT_EQ(LevelObjects[5].x, 5.0f);
  EXPECT_EQ(LevelObjects[6].inUse, 0);
  EXPECT_EQ(LevelObjects[10].x, 6.0f);
  EXPECT_EQ(LevelObjects[867].x, float(LAYOUT_OBJECT_LIMIT - 1));
  EXPECT_EQ(LevelObjects[868].inUse, 0);
  delete layout;
}

TEST(LayoutReader, AModsCopyWins) {
  DataFolder folder;
  WriteTestFile("Data/Levels/Z/Act1.ini", std::string("[Start]\nX = 1\n"));
  WriteTestFile("mods/Moved/mod.ini", std::string("Name=Moved\n"));
  WriteTestFile("mods/Moved/Data/Levels/Z/Act1.ini", std::string("[Start]\nX = 77\n"));
  WriteTestFile("mods/modconfig.ini", std::string("[mods]\nMoved=true\n"));
  // Runs after the mod's files and modconfig.ini are written, because it builds modList from what
  // is on disk.
  InitMods();
  LevelLayout* layout = new LevelLayout();
  ASSERT_TRUE(LoadLevelLayout(layout, "Z", "1"));
  EXPECT_EQ(layout->startX, 77.0f);
  // Switched off, the game's own copy is read.
  modList[0].active = false;
  // The same record is loaded again, so the 77 from the mod has to be overwritten and not merely
  // left alone.
  ASSERT_TRUE(LoadLevelLayout(layout, "Z", "1"));
  EXPECT_EQ(layout->startX, 1.0f);
  delete layout;
}

// Values such as 0.1f, 1e-7f and -123456.79f have no short exact decimal form. A float needs up to
// nine significant digits to survive a trip through text, so a writer that rounds to fewer fails
// the exact comparison.
TEST(LayoutReader, WritesWhatItReadsBack) {
  DataFolder folder;
  LevelLayout* written = new LevelLayout();
  SetBuiltInLayout(written);
  written->startX = 0.1f;
  written->startYaw = -2.7182817f;
  written->cameraZ = -45.25f;
  // Index 3 lies inside the 11 built-in objects, so objectCount stays right without being touched.
  written->objects[3] = {OBJECT_SPRING, 1e-7f, -123456.79f, 3.3333333f};
  ASSERT_TRUE(WriteLevelLayoutFile(written, "Act9.ini"));
  LevelLayout* read = new LevelLayout();
  ASSERT_TRUE(ReadLevelLayoutFile(read, "Act9.ini"));
  ExpectLayoutsEqual(*read, *written);
  delete written;
  delete read;
}

// ---- The start it lays out ----

struct StartState {
  LevelObject objects[LEVEL_OBJECT_COUNT];
  PlayerData player;
  Vector3D camera;
  int32_t objectLoop;
};

// Wipes the objects and the player, runs one game step and returns a copy of what it laid out. The
// caller must have its DataFolder and any layout file in place first. cameraX is a marker: a test
// can see whether the layout wrote the camera's x or left it.
StartState LayOutFirstFrame(float cameraX) {
  for (LevelObject& o : LevelObjects) o = LevelObject{};
  Player[0] = PlayerData{};
  CameraPosition = {cameraX, 0, 0};
  // Mode 0 makes the next step lay the act out; in another mode the cleared objects would stay
  // empty.
  MainGameMode = 0;
  keys = TestKeys;
  // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_FALSE(StepMainGame());
  StartState state;
  std::memcpy(state.objects, LevelObjects, sizeof LevelObjects);
  state.player = Player[0];
  state.camera = CameraPosition;
  state.objectLoop = ObjectLoop;
  return state;
}

TEST(ZoneStart, WithoutALayoutFileTheStartIsTheBuiltInOne) {
  DataFolder folder;
  StartState state = LayOutFirstFrame(7);
  // The built-in rows of rings and the spring, slots 6 to 9 left free.
  const struct {
    int slot;
    uint8_t kind;
    float x, y, z;
  } EXPECTED[] = {{0, OBJECT_RING, -10, 5, -20},  {1, OBJECT_RING, -18, 5, -20},     {2, OBJECT_RING, -26, 5, -20},
                  {3, OBJECT_RING, -34, 5, -20},  {4, OBJECT_RING, -42, 5, -20},     {5, OBJECT_RING, -50, 5, -20},
                  {10, OBJECT_RING, -50, 12, 20}, {11, OBJECT_RING, -50, 12, 28},    {12, OBJECT_RING, -50, 12, 36},
                  {13, OBJECT_RING, -50, 12, 44}, {14, OBJECT_SPRING, -80, 1.5f, 50}};
  int used = 0;
  for (const LevelObject& o : state.objects) used += o.inUse;
  // Six rings in the first row, four in the second and one spring. Summing inUse gives this count
  // only while a used slot holds exactly 1, which the loop below checks for the expected slots.
  EXPECT_EQ(used, 11);
  for (const auto& e : EXPECTED) {
    const LevelObject& o = state.objects[e.slot];
    EXPECT_EQ(o.kind, e.kind) << e.slot;
    EXPECT_EQ(o.x, e.x) << e.slot;
    EXPECT_EQ(o.y, e.y) << e.slot;
    EXPECT_EQ(o.z, e.z) << e.slot;
    EXPECT_EQ(o.inUse, 1) << e.slot;
  }
  // The camera's x is left as it was; the player is not moved.
  EXPECT_EQ(state.camera.x, 7.0f);
  EXPECT_EQ(state.camera.y, 10.0f);
  EXPECT_EQ(state.camera.z, -32.0f);
  EXPECT_EQ(state.player.xPos, 0.0f);
  EXPECT_EQ(state.player.heading, 0.0f);
  // One past slot 14, the last one filled; the four free slots in between are counted in.
  EXPECT_EQ(state.objectLoop, 15);
}

// The default Act1.ini lists the built-in start: laid out from it, the
// objects, the player and the camera are byte for byte what no file gives.
TEST(ZoneStart, TheBuiltInLayoutWrittenToAFileStartsTheSame) {
  DataFolder folder;
  // Taken before the layout file exists. Both runs begin with the camera's x at 0, which is also
  // the built-in layout's value, so the comparison does not depend on whether a layout writes that
  // x.
  StartState without = LayOutFirstFrame(0);
  LevelLayout* layout = new LevelLayout();
  SetBuiltInLayout(layout);
  fs::create_directories("Data/Levels/TestZone");
  ASSERT_TRUE(WriteLevelLayoutFile(layout, "Data/Levels/TestZone/Act1.ini"));
  delete layout;
  StartState with = LayOutFirstFrame(0);
  // Stricter than comparing members with ==, which would let -0 pass for 0.
  EXPECT_EQ(std::memcmp(with.objects, without.objects, sizeof with.objects), 0);
  EXPECT_EQ(std::memcmp(&with.player, &without.player, sizeof with.player), 0);
  EXPECT_EQ(std::memcmp(&with.camera, &without.camera, sizeof with.camera), 0);
  EXPECT_EQ(with.objectLoop, without.objectLoop);
}

// The file has no Camera section, so the built-in offset (0, 10, -32) applies, turned with the
// player. At yaw 0 that is 32 behind a player facing +z; a quarter turn makes it (32, 10, 0), and
// added to the start (100, 20, 50) it gives (132, 30, 50).
TEST(ZoneStart, ALayoutMovesThePlayerAndTurnsTheCameraBehindIt) {
  DataFolder folder;
  WriteTestFile("Data/Levels/TestZone/Act1.ini",
                std::string("[Start]\nX = 100\nY = 20\nZ = 50\nYaw = 1.5707964\n[Objects]\nSpring = 1, 2, 3\n"));
  StartState state = LayOutFirstFrame(7);
  EXPECT_EQ(state.player.xPos, 100.0f);
  EXPECT_EQ(state.player.yPos, 20.0f);
  EXPECT_EQ(state.player.zPos, 50.0f);
  EXPECT_FLOAT_EQ(state.player.heading, 1.5707964f);
  // Facing -x, the camera stands 32 behind it, at +x.
  EXPECT_NEAR(state.camera.x, 132.0f, 1e-4f);
  // The tolerance is needed because the float nearest a quarter turn has a cosine slightly off
  // zero, which leaves a tiny remainder once multiplied by 32.
  EXPECT_NEAR(state.camera.y, 30.0f, 1e-4f);
  EXPECT_NEAR(state.camera.z, 50.0f, 1e-4f);
  EXPECT_EQ(state.objects[0].kind, OBJECT_SPRING);
  // The single spring replaces the whole built-in list; nothing of it is added behind the file's
  // objects.
  EXPECT_EQ(state.objects[1].inUse, 0);
}

// ---- Switching levels ----

// A flat level of rows x columns cells whose ground is at height y.
void WriteFlatLevel(const std::string& path, int cells, float origin, float y) {
  // One count and one origin serve both axes, so these levels are square.
  WriteTestFile(path, GetLevelBytes(MakeFlatLevel(cells, cells, origin, origin, y)));
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer puts its own allocator in place of malloc, so glibc's statistics would not see
// the blocks; the count has to come from the sanitizer's runtime.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
size_t GetAllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t GetAllocatedBytes() { return mallinfo2().uordblks; }
#endif

TEST(ZoneSwitch, ReleasesTheOldLevelAndLoadsTheNew) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 2, -50, 0);
  WriteFlatLevel("Data/Levels/Other/Act2.lmf", 3, -75, -40);
  LoadLevelAssets();
  // The two levels differ in grid size, so the column count tells which one is loaded.
  ASSERT_EQ(LevelModel.columns, 2);
  EXPECT_TRUE(SwitchZone("Other", "2"));
  EXPECT_EQ(LevelModel.columns, 3);
  EXPECT_EQ(LevelModel.originX, -75.0f);
  EXPECT_STREQ(LoadedZoneFolder, "Other");
  EXPECT_STREQ(LoadedZoneAct, "2");
  EXPECT_EQ(MainGameMode, 0) << "the next frame lays the new act out";
  // The same zone again loads nothing: the grid stays the one in use.
  CollisionModel3D*** grid = LCollision;
  // Any value but 0 will do: a switch that started the act over would set it back to 0.
  MainGameMode = 2;
  EXPECT_TRUE(SwitchZone("Other", "2"));
  EXPECT_EQ(LCollision, grid);
  EXPECT_EQ(MainGameMode, 2);
  ReleaseLoadedLevel();
}

TEST(ZoneSwitch, AMissingOrRefusedLevelKeepsTheLoadedOne) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 2, -50, 0);
  // The length is passed because the bytes include zeros; without it the string would end after
  // the first two.
  WriteTestFile("Data/Levels/Bad/Act1.lmf", std::string("\x0b\x01\x00\x01\x00", 5));  // 11 layers, cut short
  LoadLevelAssets();
  // A marker in a start slot. Laying out or clearing the objects during a failed switch would wipe
  // it.
  LevelObjects[3] = {OBJECT_RING, 0, 1, 2, 3, 0, 1};
  MainGameMode = 2;
  CollisionModel3D*** grid = LCollision;
  LCellMesh*** cells = LevelModel.cells;
  // A file that cannot be read, a folder that is not there, and names that are not plain folder
  // names must all fail the same way, with the level, its name, the mode and the objects
  // untouched.
  for (const char* folderName : {"Bad", "Gone", "..", "a/b", ""}) {
    SCOPED_TRACE(folderName);
    EXPECT_FALSE(SwitchZone(folderName, "1"));
    EXPECT_EQ(LCollision, grid);
    EXPECT_EQ(LevelModel.cells, cells);
    EXPECT_STREQ(LoadedZoneFolder, "TestZone");
    EXPECT_EQ(MainGameMode, 2);
    EXPECT_EQ(LevelObjects[3].kind, OBJECT_RING);
  }
  ReleaseLoadedLevel();
}

// Under the sanitizers a level dropped without release is a leak at exit;
// the allocator's count shows it at once, and must not grow.
TEST(ZoneSwitch, AThousandSwitchesLeaveNoGrowth) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 4, -100, 0);
  WriteFlatLevel("Data/Levels/TestZone/Act2.lmf", 6, -150, 5);
  LoadLevelAssets();
  // Even i asks for act 2 and odd i for act 1. Starting with act 2 matters, as act 1 is already
  // loaded and asking for it again would load nothing. The ten rounds let one-time allocations
  // happen before the baseline is taken.
  for (int i = 0; i < 10; i++) ASSERT_TRUE(SwitchZone("TestZone", i % 2 ? "1" : "2"));
  size_t settled = GetAllocatedBytes();
  // Ends on i = 999, act 1, the same act that was loaded when the baseline was taken. Ending on
  // the larger act 2 would show its extra cells as growth.
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(SwitchZone("TestZone", i % 2 ? "1" : "2"));
  size_t after = GetAllocatedBytes();
  // The 4096 bytes are slack for the whole run, so a leak of only 5 bytes a switch, 5,000 in all,
  // still fails. The unsigned subtraction is printed only on failure, when after is the larger.
  EXPECT_LE(after, settled + 4096) << "grew by " << after - settled << " bytes over 1,000 switches";
  EXPECT_EQ(LevelModel.columns, 4) << "the last switch was to act 1";
  ReleaseLoadedLevel();
  EXPECT_EQ(LCollision, nullptr);
}

// ---- The lowest point and the respawn ----

TEST(ZoneRespawn, ALevelReadInThePlaceOfAnotherHasItsOwnLowestPoint) {
  // Two levels of the same size: the second is read into the same record,
  // often into the very block the first one freed.
  std::vector<uint8_t> high = GetLevelBytes(MakeFlatLevel(2, 2, -50, -50, 10));
  std::vector<uint8_t> low = GetLevelBytes(MakeFlatLevel(2, 2, -50, -50, -300));
  ASSERT_TRUE(ReadLevelModel(&LevelModel, high.data(), high.size()));
  EXPECT_EQ(FindLevelLowestY(), 10.0f);
  ReleaseLevelModel(&LevelModel);
  EXPECT_EQ(FindLevelLowestY(), 0.0f) << "a released level has no lowest point";
  ASSERT_TRUE(ReadLevelModel(&LevelModel, low.data(), low.size()));
  // A lowest point remembered by the record's address, the block's address or the level's size
  // alone would still answer 10 here.
  EXPECT_EQ(FindLevelLowestY(), -300.0f);
  ReleaseLevelModel(&LevelModel);
}

// The fall limit follows the loaded level's lowest point. A height of -1500 is a fall when the
// ground is at 0 but not when it is at -2000, while -3100, which is 1100 under the deeper ground,
// is a fall again.
TEST(ZoneRespawn, UsesTheNewLevelsLowestPointAndItsStart) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 2, -50, 0);
  WriteFlatLevel("Data/Levels/Deep/Act1.lmf", 2, -50, -2000);
  WriteTestFile("Data/Levels/Deep/Act1.ini", std::string("[Start]\nX = 10\nY = -1990\nZ = 20\n"));
  LoadLevelAssets();
  keys = TestKeys;
  StepMainGame();
  // Far under the first level: put back.
  Player[0].yPos = -1500;
  EXPECT_TRUE(ResetFallenPlayer());
  EXPECT_EQ(Player[0].yPos, 0.0f);

  ASSERT_TRUE(SwitchZone("Deep", "1"));
  // Asked before the next step, so the switch itself must have dropped the first level's result.
  EXPECT_EQ(FindLevelLowestY(), -2000.0f);
  StepMainGame();  // lays the new act out
  EXPECT_EQ(Player[0].xPos, 10.0f);
  // The same height is above the new level's limit...
  Player[0].yPos = -1500;
  EXPECT_FALSE(ResetFallenPlayer());
  // ...and a fall under it comes back at the new start, the camera behind.
  Player[0] = PlayerData{};
  // The player was cleared just above, so the start position found afterwards can only come from
  // the respawn and not from the earlier layout.
  Player[0].yPos = -3100;
  EXPECT_TRUE(ResetFallenPlayer());
  EXPECT_EQ(Player[0].xPos, 10.0f);
  EXPECT_EQ(Player[0].yPos, -1990.0f);
  EXPECT_EQ(Player[0].zPos, 20.0f);
  EXPECT_EQ(CameraPosition.x, 10.0f);
  // The respawn puts the camera 15 above the start, -1990 + 15, where the first layout of an act
  // uses 10. It stands 32 behind a player facing +z, so z is 20 - 32 = -12.
  EXPECT_EQ(CameraPosition.y, -1975.0f);
  EXPECT_EQ(CameraPosition.z, -12.0f);
  ReleaseLoadedLevel();
}

TEST(ZoneSwitch, ANewZoneStartsANewGame) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 2, -50, 0);
  WriteFlatLevel("Data/Levels/TestZone/Act2.lmf", 2, -50, 0);
  LoadLevelAssets();
  keys = TestKeys;
  StepMainGame();
  // Adds an object beyond the act's own list, so a switch that only rewrote the start slots would
  // leave it behind.
  CreateObject(OBJECT_RING, 0, 1, 2, 3);
  Player[0].xPos = 30;
  Seconds = 12;
  RingsCollected = 4;
  CameraClearance = 5;  // the eye pulled in by a wall of the old level
  ASSERT_TRUE(SwitchZone("TestZone", "2"));
  // Checked before the next step, since the switch resets this one itself; the objects, the player
  // and the counters are checked only after the new act is laid out.
  EXPECT_GT(CameraClearance, 1e29f) << "the drawn eye keeps nothing of the old level";
  StepMainGame();
  int used = 0;
  for (const LevelObject& o : LevelObjects) used += o.inUse;
  EXPECT_EQ(used, 11) << "only the act's start objects";
  // The first slot past those a layout can fill.
  EXPECT_EQ(LevelObjects[868].inUse, 0);
  EXPECT_EQ(Player[0].xPos, 0.0f);
  EXPECT_EQ(Seconds, 0);
  EXPECT_EQ(RingsCollected, 0);
  ReleaseLoadedLevel();
}

// ---- Saving the debug mode's objects ----

TEST(LocalEdits, SaveThenRestartBringsTheSameObjectsAndStart) {
  DataFolder folder;
  WriteFlatLevel("Data/Levels/TestZone/Act1.lmf", 2, -50, 0);
  // A second mod that is already on shows that saving adds to modconfig.ini without losing its
  // other entries.
  WriteTestFile("mods/Other/mod.ini", std::string("Name=Other\n"));
  WriteTestFile("mods/modconfig.ini", std::string("[mods]\nOther=true\n"));
  InitMods();
  keys = TestKeys;
  StepMainGame();
  // Play in debug mode: place, collect, remove, move.
  Debug = 1;
  LevelObjects[2].kind = OBJECT_SPARKLE;  // collected: not saved
  Player[0] = PlayerData{};
  // From (-49, 4, -20) the ring in slot 5 is about 1.4 away and the next one, at x = -42, about
  // 7.1, so the nearest object is not in doubt.
  Player[0].xPos = -49;
  Player[0].yPos = 4;
  Player[0].zPos = -20;
  EXPECT_TRUE(RemoveNearestObject());  // the ring at (-50, 5, -20)
  EXPECT_EQ(LevelObjects[5].inUse, 0);
  // Where the player stands and faces when saving becomes the act's start. These values are exact
  // in binary, so they can be compared exactly after the trip through text.
  Player[0].xPos = 12.5f;
  Player[0].yPos = 3;
  Player[0].zPos = -7.25f;
  Player[0].heading = 0.75f;
  CreateObject(OBJECT_RING, 0, 12.5f, 7, -7.25f);
  CreateObject(OBJECT_SPRING, 0, 30, 1.5f, 30);
  ASSERT_TRUE(SaveLocalEdits());

  const std::string saved = "mods/Local edits/Data/Levels/TestZone/Act1.ini";
  ASSERT_TRUE(fs::is_regular_file(saved));
  EXPECT_FALSE(fs::exists("Data/Levels/TestZone/Act1.ini")) << "the game's Data is never written";
  EXPECT_TRUE(fs::is_regular_file("mods/Local edits/mod.ini"));
  IniParser config("mods/modconfig.ini");
  bool on = false;
  EXPECT_TRUE(config.GetBool("mods", "Local edits", &on));
  EXPECT_TRUE(on);
  EXPECT_TRUE(config.GetBool("mods", "Other", &on));
  EXPECT_TRUE(on);

  // A restart: mods found again, a fresh game laid out from the layout.
  LevelObject saw[LEVEL_OBJECT_COUNT];
  int savedCount = 0;
  for (const LevelObject& o : LevelObjects)
    if (o.inUse > 0 && (o.kind == OBJECT_RING || o.kind == OBJECT_SPRING)) saw[savedCount++] = o;
  // The sparkle and the removed ring are gone from the 11, and the two created objects are added.
  EXPECT_EQ(savedCount, 11 - 2 + 2);
  // Emptied so that the list InitMods builds comes from the saved files and not from this session.
  modList.clear();
  InitMods();
  ASSERT_FALSE(modList.empty());
  EXPECT_EQ(modList[0].folder, "Local edits");
  for (LevelObject& o : LevelObjects) o = LevelObject{};
  Player[0] = PlayerData{};
  Debug = 0;
  MainGameMode = 0;
  StepMainGame();
  EXPECT_EQ(Player[0].xPos, 12.5f);
  EXPECT_EQ(Player[0].yPos, 3.0f);
  EXPECT_EQ(Player[0].zPos, -7.25f);
  EXPECT_EQ(Player[0].heading, 0.75f);
  int back = 0;
  // Objects are matched by order and not by slot, because reloading closes the gaps: the ring
  // saved from slot 3 comes back in slot 2.
  for (const LevelObject& o : LevelObjects) {
    if (o.inUse <= 0) continue;
    // Stops before saw is read past its filled part if too many objects come back.
    ASSERT_LT(back, savedCount);
    EXPECT_EQ(o.kind, saw[back].kind) << back;
    EXPECT_EQ(o.x, saw[back].x) << back;
    EXPECT_EQ(o.y, saw[back].y) << back;
    EXPECT_EQ(o.z, saw[back].z) << back;
    back++;
  }
  // Catches too few objects, which the loop alone would pass.
  EXPECT_EQ(back, savedCount);
  ReleaseLoadedLevel();
}

TEST(LocalEdits, RemovingFromNothingRemovesNothing) {
  for (LevelObject& o : LevelObjects) o = LevelObject{};
  EXPECT_FALSE(RemoveNearestObject());
  // The final 1 is inUse; without it the slot would count as free and the sparkle's kind would not
  // be put to the test.
  LevelObjects[40] = {OBJECT_SPARKLE, 0, 0, 0, 0, 0, 1};
  EXPECT_FALSE(RemoveNearestObject()) << "a sparkle is no object to remove";
}

}  // namespace
