// kelto-data check, run as a modder runs it: the built tool on files that the
// tests write with the game's writers. Broken files make it exit 1 and name
// each fault; the baked default data set passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "assets/Writer.h"

namespace fs = std::filesystem;

namespace {

// Runs the kelto-data program through a shell and compares its exit status and printed text with
// what the prepared files should bring out. Status 0 stands for no faults or a request for help, 1
// for faults found and 2 for a command line it cannot use. The broken files come from a table of
// BrokenCase entries, each of which writes its files just before the tool runs; the other tests
// write their own files or use the baked data. Files are written under relative names, so a
// DataFolder is made before them.
struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

// Runs build/kelto-data with the arguments (already quoted as needed) in the
// working directory.
ToolRun RunDataTool(const std::string& arguments) {
  ToolRun run;
  std::string command = "'" + GetBuildFolder() + "/kelto-data' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  // The loop above reads to the end of the output first, so the tool cannot block on a full pipe
  // while pclose waits for it. pclose gives a wait status, not an exit code: it is unpacked here,
  // and anything but a normal exit becomes -1, which no exit code can equal.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A plain, case-sensitive search, so a phrase may start in the middle of a line: "Data/Levels/..."
// is also found inside an absolute path.
bool Holds(const std::string& text, const std::string& phrase) { return text.find(phrase) != std::string::npos; }

// A level of 2 x 3 cells from (-75, -50): cell borders at x -25 and 25, and
// the start point on flat ground in the middle column.
LevelSource GroundLevel() { return MakeFlatLevel(2, 3, -75.0f, -50.0f); }

// Moves every vertex of a column's blocks lying at x = from over to x = to.
void MoveColumnEdge(LevelSource* level, int column, float from, float to) {
  // Only this column's own vertices move. The neighbouring column keeps its copies of the shared
  // border, which is how a gap opens. The exact float comparison works because borders such as 25
  // have an exact float value.
  for (int r = 0; r < level->rows; ++r) {
    for (VertexNormal& v : GetCellBlock(level, r, column)->vertices) {
      if (v.x == from) v.x = to;
    }
  }
}

void WriteLevel(const LevelSource& level, const std::string& path) { WriteTestFile(path, GetLevelBytes(level)); }

// One row of the table. BrokenFilesFailAndAreNamed calls write, runs the tool with arguments and
// searches its output. notNamed has a default so that a row can leave it out; it shows that one
// defect is not reported as another kind as well.
struct BrokenCase {
  const char* what;
  std::function<void()> write;             // writes the files into the working directory
  std::string arguments;                   // what the tool is given
  std::vector<std::string> named;          // phrases the output must hold
  std::vector<std::string> notNamed = {};  // phrases it must not
};

// Building the table touches no files: the lambdas run later, one at a time, each after its own
// DataFolder has been made.
std::vector<BrokenCase> BrokenCases() {
  return {
      {"model with an index count that is not a multiple of 3",
       [] {
         // A vertex takes 32 bytes (eight floats) after a 2-byte count, so the index count of a
         // 4-vertex model stands at 2 + 4 * 32 = byte 130. Five indices make one triangle and
         // leave two over.
         WriteTestFile("Ring.tmf", MakeModelBytes(4, {0, 1, 2, 2, 1}));
       },
       "check Ring.tmf",
       {"Ring.tmf: byte 130: the index count 5 is not a multiple of 3", "The game refuses the whole file"}},
      {"model with an index beyond its vertices",
       [] {
         // With 3 vertices the index count is at byte 98 and the indices start at 100, so the
         // third one, 2 bytes each, is at 104. Its value 3 is the first number past the last
         // vertex, 2.
         WriteTestFile("Ring.tmf", MakeModelBytes(3, {0, 1, 3}));
       },
       "check Ring.tmf",
       {"Ring.tmf: byte 104: index 2 (corner 3 of triangle 0) is 3, but the model's vertices are numbered 0 to 2"}},
      {"model of more than 65,535 vertices",
       [] {
         std::vector<uint8_t> bytes;
         // The count wraps to 70000 - 65536 = 4464, while all 70000 vertices are still written. A
         // reader that trusts it looks for the index count at 2 + 4464 * 32 = byte 142850, inside
         // vertex 4464. The low two bytes of that vertex's x, the float 4464.0, read as 32768,
         // hence the first phrase expected below.
         WriteU16(&bytes, static_cast<uint16_t>(70000));
         for (int i = 0; i < 70000; ++i) {
           for (float f : {float(i), 0.0f, float(i % 2), 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) WriteFloat(&bytes, f);
         }
         WriteU16(&bytes, 3);
         for (uint16_t index : {0, 1, 2}) WriteU16(&bytes, index);
         WriteTestFile("Ball.tmf", bytes);
       },
       "check Ball.tmf",
       {"Ball.tmf: byte 142850: the index count 32768 is not a multiple of 3",
        "Ball.tmf: the model holds 70000 vertices and 3 indices, but a count holds at most 65,535"}},
      {"level of 11 layers",
       [] {
         std::vector<uint8_t> bytes = GetLevelBytes(GroundLevel());
         // Only the count changes: the body still holds the one layer of GroundLevel, so the
         // complaint has to come from this byte.
         bytes[0] = 11;
         WriteTestFile("Act1.lmf", bytes);
       },
       "check Act1.lmf",
       {"Act1.lmf: byte 0: 11 layers, but a level has at most 10"}},
      {"level with texture number 12",
       [] {
         LevelSource level = GroundLevel();
         level.layerTexture[0] = 12;
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: byte 14: layer 0 uses texture number 12"}},
      {"animation of 37 nodes",
       [] {
         AnimationSource animation = MakeSmallAnimation();
         // The added nodes are empty; 37 is just one over the limit of 36.
         animation.nodes.resize(37);
         WriteTestFile("Dravo.ani", GetAnimationBytes(animation));
       },
       "check Dravo.ani",
       {"Dravo.ani: byte 0: 37 nodes, but an animation file has at most 36"}},
      {"animation naming key frame 100",
       [] {
         AnimationSource animation = MakeSmallAnimation();
         // The small animation has 2 key frames, so 100 is far outside them.
         animation.animations[1].frames[2] = 100;
         WriteTestFile("Dravo.ani", GetAnimationBytes(animation));
       },
       "check Dravo.ani",
       {"Dravo.ani: byte 116: animation 1: frame-list entry 2 names key frame 100"}},
      {"picture that is not a picture",
       [] { WriteTestFile("Logo.png", std::string("GIF? no")); },
       "check Logo.png",
       {"Logo.png: is not a PNG picture"}},
      {"menu with line feeds alone",
       [] { WriteTestFile("Zones.mdf", std::string("SELECT ZONE^\nTEST^\n")); },
       "check Zones.mdf",
       {"Zones.mdf: line 0 ends with a line feed alone (2 lines do)"}},
      {"menu without a line feed",
       [] { WriteTestFile("Characters.mdf", std::string("SELECT^")); },
       "check Characters.mdf",
       {"Characters.mdf: holds no line feed, so the character list is empty"}},
      {"layout with lines the game skips",
       [] {
         // Ring1 has two numbers instead of three and Boat is not a known object, so both are
         // skipped and only Spring1 counts. Start gives X alone, and y and z come out as 0. The
         // layout is called ok, yet skipped lines still make the tool exit 1.
         WriteTestFile("Act2.ini",
                       std::string("[Start]\nX=5\n[Objects]\nRing1=1, 2\nSpring1=0, 1.5, 0\nBoat=1, 2, 3\n"));
       },
       "check Act2.ini",
       {"Act2.ini: ok, a layout starting at x 5, y 0, z 0, with 0 rings and 1 spring",
        "Act2.ini: 2 lines of [Objects] are skipped"}},
      {"zone list naming an act whose level is missing",
       [] {
         fs::create_directory("Data");
         // Copied rather than linked, because the zone list is overwritten next and a link would
         // carry that write into the baked data set.
         for (const fs::directory_entry& entry : fs::directory_iterator(GetRunFolder() + "/Data"))
           fs::copy(entry.path(), "Data" / entry.path().filename(), fs::copy_options::recursive);
         // Act2 and Act3 of TestZone are still on disk but no longer listed, so the output must
         // not mention their levels. Of the acts listed, TestZone 5 and Other 1 have no level
         // file, which gives the 2 faults.
         WriteTestFile("Data/Title/Zones.mdf",
                       std::string("SELECT ZONE^\r\nTEST^^^1^\r\nFAR ACT^TestZone^5^0^\r\nOTHER^Other^1^0^\r\n"));
       },
       "check Data",
       {"Data/Levels/TestZone/Act5.lmf: no such file, so choosing this act keeps the level loaded before",
        "Data/Levels/Other/Act1.lmf: no such file", "Data/Levels/TestZone/Act1.ini: ok, a layout", "2 with faults"},
       {"Act2.lmf", "Act3.lmf", "Other/Lev0"}},
      {"path that is not there", [] {}, "check gone.tmf", {"gone.tmf: no such file or folder"}},
      {"file the game never reads",
       [] { WriteTestFile("notes.txt", std::string("hello")); },
       "check notes.txt",
       {"notes.txt: is not a file the game reads"}},

      {"level with a crack across a cell border",
       [] {
         LevelSource level = GroundLevel();
         // Both sides draw back by 0.03 and leave a gap from 24.97 to 25.03 around the border.
         // Each edge stays within its own cell, so only the crack may be reported.
         MoveColumnEdge(&level, 1, 25.0f, 24.97f);
         MoveColumnEdge(&level, 2, 25.0f, 25.03f);
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: crack in the ground at x 25, z -50 (found at"},
       {"facing down", "outside its cell", "start point"}},
      {"level with a crack just beside a cell border",
       [] {
         LevelSource level = GroundLevel();
         // Here column 1 still reaches 25 exactly, so looking only on the border would find
         // ground. The gap runs from 25 to 25.05 and is met at 25.01.
         MoveColumnEdge(&level, 2, 25.0f, 25.05f);
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: crack in the ground at x 25.01"},
       {"facing down", "outside its cell"}},
      {"level with a floor facing down",
       [] {
         LevelSource level = GroundLevel();
         LevelMeshSource* block = GetCellBlock(&level, 1, 2);
         *block = LevelMeshSource();
         // Refills the emptied cell with 5 by 5 squares of 10 units, covering x 25 to 75 and z 0
         // to 50 as before but wound the other way. The ground has no gap, and the many triangles
         // are gathered into a single fault.
         for (int i = 0; i < 5; ++i) {
           for (int j = 0; j < 5; ++j) {
             float x = 25.0f + 10 * i, z = 10.0f * j;
             AddGroundSquare(block, x, z, x + 10, z + 10, 0.0f, true);
           }
         }
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: ground facing down at x 30 to 75, z 5 to 50 (y 0): the 36 triangles met there wind "
        "counter-clockwise seen from above, the first (25, 0, 0), (35, 0, 0), (25, 0, 10) in cell row 1, column 2.",
        "1 fault in all"},
       {"crack", "outside its cell"}},
      {"level with a triangle out of its cell",
       [] {
         LevelSource level = GroundLevel();
         LevelMeshSource* block = GetCellBlock(&level, 0, 0);
         uint16_t base = static_cast<uint16_t>(block->vertices.size());
         block->vertices.push_back(MakeFixtureVertex(-40, 5, -40));
         block->vertices.push_back(MakeFixtureVertex(-40, 5, -30));
         // The first two corners are inside the cell, which ends at x -25; this one sticks out to
         // -10. The corners are wound to face up, so no other fault is set off. The block already
         // has triangles 0 to 49, which makes this one number 50.
         block->vertices.push_back(MakeFixtureVertex(-10, 5, -40));
         for (int k = 0; k < 3; ++k) block->indices.push_back(static_cast<uint16_t>(base + k));
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: cell row 0, column 0, layer 0: triangle 50 reaches x -10, z -40, outside its cell (x -75 to -25, "
        "z -50 to 0)"},
       {"crack", "facing down"}},
      {"level with no ground under the start point",
       [] { WriteLevel(MakeFlatLevel(2, 3, -75.0f, -50.0f, 50.0f), "Act1.lmf"); },
       "check Act1.lmf",
       {"Act1.lmf: no ground under the start point (x 0, z 0) (the ground there is at y 50"}},
      {"level with a cell of more than 65,535 vertices",
       [] {
         LevelSource level = MakeFlatLevel(1, 1, -25.0f, -25.0f);
         LevelMeshSource* block = GetCellBlock(&level, 0, 0);
         // The resize only appends, so the 50 triangles (150 indices) stay as they were and the
         // vertex count alone is too large.
         block->vertices.resize(70000, MakeFixtureVertex(0, 0, 0));
         WriteLevel(level, "Act1.lmf");
       },
       "check Act1.lmf",
       {"Act1.lmf: cell row 0, column 0, layer 0 holds 70000 vertices and 150 indices"}},
      {"animation with vertex numbers beyond its model",
       [] {
         WriteTestFile("Dravo.ani", GetAnimationBytes(MakeSmallAnimation()));
         // The model is found by its name, Dravo, beside the animation. Its 2 vertices are
         // numbered 0 and 1, while node 1 lists vertex 2.
         WriteTestFile("Dravo.tmf", MakeModelBytes(2, {0, 1, 0}));
       },
       "check Dravo.ani",
       {"Dravo.ani: node 1 lists 1 vertex number beyond the 2 vertices of Dravo.tmf (the first is 2)"},
       {"both list"}},
      {"animation with a vertex owned by two nodes",
       [] {
         AnimationSource animation = MakeSmallAnimation();
         // Node 0 already lists vertex 1. The model below has 3 vertices, so every number exists
         // and only the double ownership is at fault.
         animation.nodes[1].vertices = {2, 1};
         WriteTestFile("Dravo.ani", GetAnimationBytes(animation));
         WriteTestFile("Dravo.tmf", MakeModelBytes(3, {0, 1, 2}));
       },
       "check Dravo.ani",
       {"Dravo.ani: node 0 and node 1 both list 1 vertex (the first is 1)"},
       {"beyond"}},
      {"animation checked against a model given by --model",
       [] {
         WriteTestFile("anim/Dravo.ani", GetAnimationBytes(MakeSmallAnimation()));
         // With one vertex only number 0 exists, so vertex 1 of node 0 and vertex 2 of node 1 are
         // both beyond it. The names and folders differ, so the pairing can only come from
         // --model.
         WriteTestFile("models/Body.tmf", MakeModelBytes(1, {0, 0, 0}));
       },
       "check --model models/Body.tmf anim/Dravo.ani",
       {"anim/Dravo.ani: node 1 lists 1 vertex number beyond the 1 vertex of models/Body.tmf",
        "node 0 lists 1 vertex number beyond"}},
  };
}

}  // namespace

TEST(DataCheck, BrokenFilesFailAndAreNamed) {
  for (const BrokenCase& c : BrokenCases()) {
    // Made anew for each case: several cases reuse names, and a Dravo.tmf from one would be paired
    // with the Dravo.ani of another.
    DataFolder folder;
    c.write();
    ToolRun run = RunDataTool(c.arguments);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
    for (const std::string& phrase : c.named) {
      EXPECT_TRUE(Holds(run.output, phrase)) << c.what << ": no \"" << phrase << "\" in\n" << run.output;
    }
    for (const std::string& phrase : c.notNamed) {
      EXPECT_FALSE(Holds(run.output, phrase)) << c.what << ": \"" << phrase << "\" in\n" << run.output;
    }
    EXPECT_TRUE(Holds(run.output, "the game would not load everything as meant")) << c.what;
  }
}

// The same level, whole: no crack, no face down, ground at the start.
TEST(DataCheck, SoundFilesPass) {
  DataFolder folder;
  WriteLevel(GroundLevel(), "Act1.lmf");
  WriteTestFile("Dravo.ani", GetAnimationBytes(MakeSmallAnimation()));
  WriteTestFile("Dravo.tmf", MakeModelBytes(3, {0, 1, 2}));
  // The zone list names an act that has no level here, and still passes: the levels of a list are
  // looked up when a whole data folder is checked, not for the list alone.
  WriteTestFile("Zones.mdf", std::string("SELECT ZONE^\r\nTEST ZONE 1^TestZone^1^0^\r\n"));
  ToolRun run = RunDataTool("check Act1.lmf Dravo.ani Dravo.tmf Zones.mdf");
  EXPECT_EQ(run.status, 0) << run.output;
  // The size is given as columns by rows, the reverse of MakeFlatLevel's arguments. Six cells of
  // 50 triangles make the 300.
  EXPECT_TRUE(Holds(run.output, "Act1.lmf: ok, a level of 3 by 2 cells from x -75, z -50, 1 layer, 300 triangles"))
      << run.output;
  EXPECT_TRUE(Holds(run.output, "Dravo.ani: ok, an animation of 2 nodes and 2 key frames")) << run.output;
  EXPECT_TRUE(Holds(run.output, "kelto-data check: 4 files checked, no faults")) << run.output;
}

// The default data set as the build baked it (as a game folder it passes in
// the mod test below, with the mod switched off).
TEST(DataCheck, TheBakedDefaultDataPasses) {
  ToolRun run = RunDataTool("check '" + GetRunFolder() + "/Data'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "kelto-data check: 30 files checked, no faults")) << run.output;
  EXPECT_TRUE(Holds(run.output, "Data/Levels/TestZone/Act1.lmf: ok, a level of 48 by 48 cells")) << run.output;
  // The acts the zone list names beyond the start-up one, and every layout.
  for (const char* act : {"Act2.lmf: ok, a level", "Act3.lmf: ok, a level", "Act1.ini: ok, a layout",
                          "Act2.ini: ok, a layout", "Act3.ini: ok, a layout"}) {
    EXPECT_TRUE(Holds(run.output, std::string("Data/Levels/TestZone/") + act)) << run.output;
  }
  EXPECT_FALSE(Holds(run.output, "note:")) << run.output;
}

// A mod inside a game folder: the game folder is checked through the game's
// own mod discovery, so a broken file counts only while its mod is on; the
// mod folder alone shows its own files and a misspelt one.
TEST(DataCheck, ModsAreCheckedAsTheGameFindsThem) {
  DataFolder folder;
  // A link is enough here, as the test writes only below mods.
  fs::create_symlink(GetRunFolder() + "/Data", "Data");
  WriteTestFile("mods/Broken/mod.ini", std::string("Name=Broken rings\n"));
  WriteTestFile("mods/Broken/Data/Objects/General/RING.tmf", MakeModelBytes(4, {0, 1, 2, 2, 1}));
  WriteTestFile("mods/Broken/Data/Objects/General/Rnig.png", std::string("misspelt"));
  WriteTestFile("mods/modconfig.ini", std::string("[mods]\nBroken=true\n"));

  ToolRun on = RunDataTool("check .");
  EXPECT_EQ(on.status, 1) << on.output;
  EXPECT_TRUE(Holds(on.output, "note: mods switched on, in priority order: Broken")) << on.output;
  EXPECT_TRUE(Holds(on.output, "mods/Broken/Data/Objects/General/RING.tmf: byte 130: the index count 5")) << on.output;
  // Still 30 files, as in the default set alone: the mod's RING.tmf takes the place of a default
  // file instead of adding one, and the misspelt picture is not counted.
  EXPECT_TRUE(Holds(on.output, "30 files checked, 1 with faults")) << on.output;

  ToolRun mod = RunDataTool("check mods/Broken");
  EXPECT_EQ(mod.status, 1) << mod.output;
  EXPECT_TRUE(Holds(mod.output, "mods/Broken/Data/Objects/General/RING.tmf: byte 130")) << mod.output;
  EXPECT_TRUE(Holds(mod.output, "mods/Broken/Data/Objects/General/Rnig.png: note: the game never loads this file"))
      << mod.output;
  EXPECT_TRUE(Holds(mod.output, "1 file checked, 1 with faults")) << mod.output;

  WriteTestFile("mods/modconfig.ini", std::string("[mods]\nBroken=false\n"));
  // A folder without a mod.ini earns a note, but notes alone leave the exit status at 0.
  fs::create_directories("mods/NoIni/Data");
  ToolRun off = RunDataTool("check .");
  EXPECT_EQ(off.status, 0) << off.output;
  EXPECT_TRUE(Holds(off.output, "note: mods switched off in mods/modconfig.ini, so not checked here: Broken"))
      << off.output;
  EXPECT_TRUE(Holds(off.output, "mods/NoIni: note: the game does not take this folder as a mod")) << off.output;
  EXPECT_TRUE(Holds(off.output, "kelto-data check: 30 files checked, no faults")) << off.output;
  EXPECT_FALSE(Holds(off.output, "RING.tmf")) << off.output;
}

TEST(DataCheck, CommandLine) {
  DataFolder folder;
  // The file exists, so the refusal of "check -x.tmf" below is due to the leading dash and not to
  // a missing file.
  WriteTestFile("-x.tmf", MakeModelBytes(3, {0, 1, 2}));

  ToolRun help = RunDataTool("check --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Holds(help.output, "usage: kelto-data check [--model MODEL.tmf] PATH...")) << help.output;
  ToolRun overview = RunDataTool("--help");
  EXPECT_EQ(overview.status, 0);
  EXPECT_TRUE(Holds(overview.output, "check PATH...")) << overview.output;

  const struct {
    const char* arguments;
    const char* message;
  } refused[] = {
      {"check --frobnicate Ring.tmf", "kelto-data check: unknown option '--frobnicate'"},
      {"check -x.tmf", "kelto-data check: unknown option '-x.tmf'"},
      {"check", "kelto-data check: name at least one PATH"},
      {"check --model", "--model needs a model file"},
      {"", "usage: kelto-data COMMAND"},
      {"frobnicate", "kelto-data: 'frobnicate' is not a command"},
  };
  for (const auto& r : refused) {
    ToolRun run = RunDataTool(r.arguments);
    // Status 2 keeps a misused command line apart from faults in the data, which give 1. Ring.tmf
    // does not exist in this folder, so the first row also shows that options are judged before
    // files are looked for.
    EXPECT_EQ(run.status, 2) << r.arguments << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, r.message)) << r.arguments << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, "usage:")) << r.arguments;
  }

  // After "--" a name that starts with '-' is a file.
  ToolRun dashed = RunDataTool("check -- -x.tmf");
  EXPECT_EQ(dashed.status, 0) << dashed.output;
  EXPECT_TRUE(Holds(dashed.output, "-x.tmf: ok, a model of 3 vertices and 1 triangle")) << dashed.output;
}
