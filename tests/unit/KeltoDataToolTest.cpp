// The kelto-data program itself, as a modder runs it: bad input gives one
// clear line and status 1 (never a crash), usage mistakes status 2 with the
// usage, and export then import through the program gives back the baked
// files byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "Gltf.h"
#include "TestGltf.h"
#include "assets/Reader.h"

namespace {

// Outcome of one run of the program: its exit status and the full text of both output streams. The
// status stays -1 when the shell did not exit normally, so a run that failed that way matches none
// of the expected values 0, 1 and 2.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Reads in binary mode because the results are compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Goes through the shell, so the path and the arguments are wrapped in single quotes. That keeps
// spaces and leading dashes intact, but an argument must not itself contain a single quote. Both
// streams land in fixed files in the current folder, which the next run overwrites, so they are
// read back before returning.
ToolRun RunTool(const std::vector<std::string>& arguments) {
  std::string command = "'" + GetBuildFolder() + "/kelto-data'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " >tool.out 2>tool.err";
  ToolRun run;
  int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, hence the unpacking. A program killed by
  // a signal shows up as -1 or as the shell's 128 plus the signal number, and either one fails the
  // checks on status.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadText("tool.out");
  run.err = ReadText("tool.err");
  return run;
}

// A flat square of two triangles at height y over [x0, x1] x [z0, z1] (glTF axes).
void AddSquare(tinygltf::Model* model, float x0, float z0, float x1, float z1, float y, int material) {
  std::vector<float> positions = {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1};
  // Both triangles run counter-clockwise seen from above, so the square faces +y. For a 10 x 10
  // square, 0, 3, 2 has edges (0, 0, 10) and (10, 0, 10), whose cross product is (0, 100, 0).
  int mesh = AddTestGltfMesh(model, positions, {}, {}, {0, 3, 2, 0, 2, 1}, material);
  model->scenes[0].nodes.push_back(AddTestGltfNode(model, "Square", mesh, {}, {}, {}));
}

// The helpers append their nodes to scenes[0], so that scene has to exist before any of them is
// called.
tinygltf::Model EmptyScene() {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  model.defaultScene = 0;
  return model;
}

// count triangles, each with corners of their own, packed into [0, 40] x [0, 40].
void AddManyTriangles(tinygltf::Model* model, int count) {
  std::vector<float> positions;
  std::vector<uint32_t> indices;
  for (int t = 0; t < count; ++t) {
    // The integer division t / 200 picks the row and t % 200 the place in it, 0.2 apart. Triangle
    // 21,999 is in row 109 at x = 39.8 and z = 21.8, so the corners stay inside the 40 x 40
    // square.
    float x = float(t % 200) * 0.2f, z = float(t / 200) * 0.2f;
    positions.insert(positions.end(), {x, 0, z, x, 0, z + 0.1f, x + 0.1f, 0, z});
    // No corner is shared, so the vertex count is three times the triangle count: 22,000 triangles
    // make 66,000 vertices. That no longer fits 16 bits, which is why the indices are 32 bits
    // wide.
    indices.insert(indices.end(), {uint32_t(t * 3), uint32_t(t * 3 + 1), uint32_t(t * 3 + 2)});
  }
  int mesh = AddTestGltfMesh(model, positions, {}, {}, indices, -1);
  model->scenes[0].nodes.push_back(AddTestGltfNode(model, "Many", mesh, {}, {}, {}));
}

// One refusal to check: a label for the failure trace, the arguments as typed, and a piece of text
// that the error line must contain.
struct BadInput {
  const char* name;
  std::vector<std::string> arguments;
  const char* says;
};

// GoogleTest builds a new fixture for each test, so each gets its own DataFolder. The tests are
// skipped, not failed, where the program has not been built.
class KeltoDataTool : public testing::Test {
 protected:
  DataFolder folder;
  void SetUp() override {
    if (!std::ifstream(GetBuildFolder() + "/kelto-data")) GTEST_SKIP() << "kelto-data is not built";
  }
};

}  // namespace

// First writes one broken input per kind of fault, each otherwise well formed so that its own
// fault is what gets reported, then runs the whole table against them.
TEST_F(KeltoDataTool, BadInputGivesOneClearLineAndStatus1) {
  WriteTestFile("hello.glb", std::string("hello, this is no glTF\n"));
  {
    tinygltf::Model model = EmptyScene();
    AddSquare(&model, 0, 0, 10, 10, 0, -1);
    ASSERT_TRUE(SaveTestGlb(model, "good.glb"));
    std::string whole = ReadText("good.glb");
    // The first half still begins like a real GLB. It must therefore be reported as an unreadable
    // glTF file, while hello.glb is reported as no glTF file.
    WriteTestFile("cut.glb", whole.substr(0, whole.size() / 2));
  }
  {
    tinygltf::Model model = EmptyScene();
    // The scene does have a node, but mesh -1 means that the node carries none. Both the level and
    // the model import are tried on it.
    model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "Empty", -1, {}, {}, {}));
    ASSERT_TRUE(SaveTestGlb(model, "nomesh.glb"));
  }
  {
    tinygltf::Model model = EmptyScene();
    std::vector<uint8_t> bmp = {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    AddSquare(&model, 0, 0, 10, 10, 0, AddTestGltfPictureMaterial(&model, "Brick", bmp, "image/bmp"));
    ASSERT_TRUE(SaveTestGlb(model, "bmp.glb"));
  }
  {
    tinygltf::Model model = EmptyScene();
    // Seven pictures are one more than the limit of 6. The colours change with k, so no two
    // pictures are alike and merging equal ones could not bring the count down.
    for (int k = 0; k < 7; ++k) {
      uint8_t a[3] = {uint8_t(30 * k), 0, 0}, b[3] = {0, uint8_t(30 * k), 0};
      int material =
          AddTestGltfPictureMaterial(&model, "Picture" + std::to_string(k), MakeCheckerPng(16, a, b), "image/png");
      AddSquare(&model, 10.0f * k, 0, 10.0f * k + 10, 10, 0, material);
    }
    ASSERT_TRUE(SaveTestGlb(model, "seven.glb"));
  }
  {
    tinygltf::Model model = EmptyScene();
    // One file serves two cases: 22,000 triangles exceed the 21,845 allowed in a cell, and their
    // 66,000 vertices are too many for a model.
    AddManyTriangles(&model, 22000);
    ASSERT_TRUE(SaveTestGlb(model, "many.glb"));
  }
  {
    tinygltf::Model model = EmptyScene();
    AddSquare(&model, 0, 0, 10, 10, 0, -1);
    // The grid must span both squares, so two tiny ones far apart on both axes are enough to
    // exceed the cell limit. A square grid passes 65,536 cells as soon as it has more than 256 a
    // side.
    AddSquare(&model, 20000, 20000, 20010, 20010, 0, -1);
    ASSERT_TRUE(SaveTestGlb(model, "wide.glb"));
  }
  {
    tinygltf::Model model = EmptyScene();
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    int mesh = AddTestGltfMesh(&model, positions, {}, {}, {0, 2, 99}, -1);
    model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "Broken", mesh, {}, {}, {}));
    ASSERT_TRUE(SaveTestGlb(model, "index.glb"));
  }
  {
    SkinnedScenePlan plan;
    // One joint more than the 36 allowed.
    plan.joints = 37;
    ASSERT_TRUE(SaveTestGlb(MakeSkinnedScene(plan), "bones.glb"));
    // Back to a permitted number of joints, so that the key frames are the reason for the refusal.
    // Two animations of 60 make 120, past the limit of 100 that neither reaches alone.
    plan.joints = 2;
    plan.animations = 2;
    plan.keys = 60;
    ASSERT_TRUE(SaveTestGlb(MakeSkinnedScene(plan), "keys.glb"));
  }
  {
    // A picture whose buffer view reaches far past the end of the file's data.
    tinygltf::Model model = EmptyScene();
    uint8_t a[3] = {255, 0, 0}, b[3] = {0, 0, 255};
    int material = AddTestGltfPictureMaterial(&model, "Red", MakeCheckerPng(16, a, b), "image/png");
    model.bufferViews[model.images[0].bufferView].byteOffset = 1 << 30;
    AddSquare(&model, 0, 0, 10, 10, 0, material);
    ASSERT_TRUE(SaveTestGlb(model, "outside.glb"));
  }
  // The length is given because the text contains a zero byte. Without it the string would end
  // there and hold one byte instead of three.
  WriteTestFile("junk.tmf", std::string("\x05\x00\x01", 3));

  // The last case pairs with the usage test below: after "--" a name starting with a dash is a
  // file, so the fault is a missing file (status 1) and not an unknown option (status 2).
  const BadInput cases[] = {
      {"missing file", {"import", "level", "missing.glb", "out.lmf"}, "cannot open missing.glb"},
      {"not glTF", {"import", "model", "hello.glb", "out.tmf"}, "not a glTF file"},
      {"cut short", {"import", "level", "cut.glb", "out.lmf"}, "not a readable glTF 2.0 file"},
      {"no meshes", {"import", "level", "nomesh.glb", "out.lmf"}, "holds no meshes"},
      {"no meshes (model)", {"import", "model", "nomesh.glb", "out.tmf"}, "holds no meshes"},
      {"BMP picture", {"import", "level", "bmp.glb", "out.lmf"}, "neither PNG nor JPEG"},
      {"picture outside the data", {"import", "level", "outside.glb", "out.lmf"}, "could not be read"},
      {"seven pictures", {"import", "level", "seven.glb", "out.lmf"}, "at most 6"},
      {"cell over the limit", {"import", "level", "many.glb", "out.lmf"}, "at most 21,845 a cell"},
      {"model over the limit", {"import", "model", "many.glb", "out.tmf"}, "66,000 vertices"},
      {"level too wide", {"import", "level", "wide.glb", "out.lmf"}, "at most 65,536 cells"},
      {"index past its vertices", {"import", "model", "index.glb", "out.tmf"}, "names vertex 99 of 3"},
      {"no armature", {"import", "animation", "good.glb", "out.ani"}, "no armature"},
      {"too many bones", {"import", "animation", "bones.glb", "out.ani"}, "1 to 36 nodes"},
      {"too many key frames", {"import", "animation", "keys.glb", "out.ani"}, "more than 100"},
      {"export of a missing file", {"export", "missing.tmf", "out.glb"}, "cannot open missing.tmf"},
      {"export of a refused file", {"export", "junk.tmf", "out.glb"}, "the game refuses this model"},
      {"export of another kind", {"export", "hello.glb", "out.glb"}, "exports models (.tmf)"},
      {"file named like an option", {"export", "--", "-x.tmf", "out.glb"}, "cannot open -x.tmf"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.compare(0, 12, "kelto-data: "), 0) << run.err;
    // Exactly one newline means one complete line, with no second message or usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST_F(KeltoDataTool, UsageMistakesGiveStatus2AndHelpGives0) {
  // This test writes none of the named input files. Status 2 instead of 1 therefore also shows
  // that the arguments are judged before any file is opened.
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"frobnicate"},
      {"import"},
      {"import", "scenery", "a.glb", "b.lmf"},
      {"import", "level", "a.glb"},
      {"import", "level", "a.glb", "b.lmf", "--frob"},
      {"import", "level", "-x", "b.lmf"},
      {"import", "level", "a.glb", "b.lmf", "--origin", "1"},
      {"import", "level", "a.glb", "b.lmf", "--crease", "wide"},
      {"import", "model", "a.glb", "b.tmf", "--origin", "0", "0"},
      {"import", "animation", "a.glb", "b.ani", "--map", "Run"},
      {"import", "animation", "a.glb", "b.ani", "--speed", "300"},
      {"export", "--model", "x.tmf"},
      {"export", "a.ani", "b.glb"},
  };
  for (const std::vector<std::string>& arguments : mistakes) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("usage: kelto-data"), std::string::npos) << run.err;
  }
  // The first element spells out its type because the loop deduces the list's element type from
  // it; bare braces alone would not compile.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"import", "--help"}, {"export", "--help"}}) {
    ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 0);
    // Help that was asked for goes to standard output and leaves standard error empty, the reverse
    // of a usage mistake.
    EXPECT_NE(run.out.find("usage: kelto-data"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST_F(KeltoDataTool, ExportThenImportGivesBackTheBakedFiles) {
  const std::string data = GetRunFolder() + "/Data/";
  if (!std::ifstream(data + "Characters/Dravo.tmf")) GTEST_SKIP() << "no baked data";
  ToolRun run = RunTool({"export", data + "Levels/TestZone/Act1.lmf", "level.glb"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(RunTool({"import", "level", "level.glb", "Act1.lmf"}).status, 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
  EXPECT_TRUE(ReadText("Act1.lmf") == ReadText(data + "Levels/TestZone/Act1.lmf")) << "the level differs";
  // The level import also writes its pictures, Lev01.png to Lev06.png, beside the level in the
  // current folder.
  for (int n = 1; n <= 6; ++n) {
    std::string name = "Lev0" + std::to_string(n) + ".png";
    EXPECT_TRUE(ReadText(name) == ReadText(data + "Levels/TestZone/" + name)) << name;
  }

  ASSERT_EQ(RunTool({"export", data + "Characters/Dravo.tmf", "dravo.glb"}).status, 0);
  ASSERT_EQ(RunTool({"import", "model", "dravo.glb", "Dravo.tmf"}).status, 0);
  EXPECT_TRUE(ReadText("Dravo.tmf") == ReadText(data + "Characters/Dravo.tmf")) << "the model differs";
  EXPECT_TRUE(ReadText("Dravo.png") == ReadText(data + "Characters/Dravo.png")) << "its picture differs";

  // The animation is exported together with its model. The import then writes that model out again
  // as Posed.tmf, which must equal the original.
  run = RunTool({"export", data + "Characters/Dravo.ani", "anim.glb", "--model", data + "Characters/Dravo.tmf"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunTool({"import", "animation", "anim.glb", "Dravo.ani", "--model", "Posed.tmf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadText("Posed.tmf") == ReadText(data + "Characters/Dravo.tmf"));
  // Static storage starts out zeroed, so the 12 frames checked below can only come from a
  // successful load. The animation is checked through the game's own reader and not byte for byte.
  static Animator animation;
  LoadAnimationFile(&animation, "Dravo.ani");
  EXPECT_EQ(animation.animations[3].frameCount, 12) << "the game refuses the imported animation";
  ReleaseAnimation(&animation);
}
