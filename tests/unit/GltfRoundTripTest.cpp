// Export then import gives back the default data set: every model the same
// triangle list, the level the same triangles in every cell (so the same
// floor), the animation the same node vertex sets and every key frame the
// same pose. Each goes through a real .glb file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AnimationImport.h"
#include "DataFolder.h"
#include "Export.h"
#include "GameFiles.h"
#include "Gltf.h"
#include "LevelImport.h"
#include "ModelImport.h"
#include "NodeRotation.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

namespace fs = std::filesystem;

namespace {

// The skip check in the fixture and the file paths in the tests all start from this one folder.
std::string BakedData() { return GetRunFolder() + "/Data"; }

// A failed read is only recorded here, because gtest's ASSERT macros need a function that returns
// void. The caller goes on with whatever bytes it got, so its own ASSERT on parsing them is what
// ends the test.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

// Writes the scene as a .glb and reads it back, as a modder's file would be.
tinygltf::Model ThroughGlb(const tinygltf::Model& model, const std::string& name) {
  std::string error;
  // These two checks do not stop the function either: after a failed save or load the caller still
  // receives a model, and the conversion it asserts next has to catch it.
  EXPECT_TRUE(SaveGltfFile(model, name, &error)) << error;
  tinygltf::Model read;
  EXPECT_TRUE(LoadGltfFile(name, &read, &error)) << error;
  return read;
}

// Walks from x through eight floats in a row, so VertexNormal must start with x and hold eight
// packed floats. The comparison is written as a negated <= so that a NaN on either side counts as
// different; a tolerance of 0 asks for equal values.
bool SameVertex(const VertexNormal& a, const VertexNormal& b, float tolerance) {
  const float* x = &a.x;
  const float* y = &b.x;
  for (int k = 0; k < 8; ++k)
    if (!(std::fabs(x[k] - y[k]) <= tolerance)) return false;
  return true;
}

using Triangle = std::array<VertexNormal, 3>;

// Orders by the positions of corner 0, then 1, then 2, each by x, y, z; the other five floats of a
// vertex play no part. The same triangle starting at another corner sorts elsewhere, so a changed
// corner order shows up as a difference.
bool TriangleBefore(const Triangle& a, const Triangle& b) {
  for (int k = 0; k < 3; ++k) {
    const float* x = &a[k].x;
    const float* y = &b[k].x;
    for (int c = 0; c < 3; ++c)
      if (x[c] != y[c]) return x[c] < y[c];
  }
  // Equal positions must give false: std::sort needs a strict ordering.
  return false;
}

// The game's pose of every vertex of the model for one entry of one animation:
// the player's own skinning, held exactly on that key frame.
std::vector<VertexNormal> PoseWithGame(const Animator& animator, const TMF& model, int animation, int position) {
  // The skinning writes into this copy, while DravoBaseModel goes on pointing at the caller's
  // unposed vertices.
  std::vector<VertexNormal> posed(model.vertices, model.vertices + model.vertexCount);
  DravoAni = animator;
  DravoAni.animations[animation].speed = 0;
  DravoAni.animation = DravoAni.nextAnimation = uint8_t(animation);
  // The position counts entries in the animation's frame list, not key frame numbers. Current and
  // next are the same entry, so with speed and timer at 0 there is no second pose to blend
  // towards.
  DravoAni.frame = DravoAni.nextFrame = uint16_t(position);
  DravoAni.frameTimer = 0;
  DravoBaseModel = model;
  DravoModel = model;
  DravoModel.vertices = posed.data();
  ProcessPlayerAnimation();
  // The globals are cleared, not released: they hold plain copies of structures the caller still
  // owns and releases, and DravoModel points into the vector about to be returned.
  std::memset(&DravoAni, 0, sizeof DravoAni);
  DravoBaseModel = TMF{};
  DravoModel = TMF{};
  return posed;
}

// Each node's chain as the skin list poses it last: the node, then its parents.
std::vector<std::vector<int>> FindChains(const Animator& animator) {
  // Bytes from SKIN_CHAIN_MODE up are switches: that exact value turns chaining on, a higher one
  // turns it off. With chaining on, the list "4, 2, 0" up to the next switch gives node 4 the
  // chain 4, 2, 0, node 2 the chain 2, 0 and node 0 just itself. A node the list never names keeps
  // an empty chain.
  std::vector<std::vector<int>> chains(ANIMATION_NODE_LIMIT);
  bool chainMode = false;
  for (int p = 0; p < animator.skinListLength; ++p) {
    uint8_t b = animator.skinList[p];
    if (b >= SKIN_CHAIN_MODE) {
      chainMode = b == SKIN_CHAIN_MODE;
      continue;
    }
    // Assigned, not appended, so a node listed again later loses its earlier chain.
    chains[b] = {b};
    for (int q = p + 1; chainMode && q < animator.skinListLength && animator.skinList[q] < SKIN_CHAIN_MODE; ++q)
      chains[b].push_back(animator.skinList[q]);
  }
  return chains;
}

// Shared set-up for the round trips. Without the baked data set there is nothing to compare with,
// so SetUp skips and gtest does not run the test's body.
class GltfRoundTrip : public testing::Test {
 protected:
  DataFolder folder;
  void SetUp() override {
    if (!fs::exists(BakedData())) GTEST_SKIP() << "no baked data in " << BakedData();
  }
};

}  // namespace

// Compares corner by corner through the index lists: vertices may be renumbered on the way, but
// triangles and their corners must keep their order, and every float must match with no tolerance.
TEST_F(GltfRoundTrip, EveryModelComesBackWithTheSameTriangleList) {
  int models = 0;
  for (const auto& entry : fs::recursive_directory_iterator(BakedData())) {
    if (entry.path().extension() != ".tmf") continue;
    SCOPED_TRACE(entry.path().string());
    std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    TMF original = {};
    ASSERT_TRUE(ReadModel(&original, bytes.data(), bytes.size()));
    tinygltf::Model gltf;
    ExportModelToGltf(original, entry.path().stem().string(), {}, &gltf);
    ModelImport imported;
    std::string error;
    ASSERT_TRUE(ConvertGltfModel(ThroughGlb(gltf, "model.glb"), ModelImportOptions(), -1, &imported, &error)) << error;
    ASSERT_EQ(imported.indices.size(), size_t(original.indexCount));
    for (size_t i = 0; i < imported.indices.size(); ++i) {
      ASSERT_TRUE(SameVertex(imported.vertices[imported.indices[i]], original.vertices[original.indices[i]], 0.0f))
          << "corner " << i;
    }
    ReleaseModel(&original);
    ++models;
  }
  // Keeps the loop from passing on a folder where few or no models were found.
  EXPECT_GE(models, 6);  // sky, logo, player, ball, ring, spring
}

TEST_F(GltfRoundTrip, TheLevelComesBackWithTheSameTrianglesInEveryCell) {
  const std::string zone = BakedData() + "/Levels/TestZone/";
  std::vector<uint8_t> bytes = ReadBytes(zone + "Act1.lmf");
  LevelSource original;
  ASSERT_TRUE(ReadLevelSource(bytes, &original));
  std::vector<uint8_t> pictures[6];
  // Index n holds picture Lev0(n+1), so Lev01 is 0. The imported pictures use the same count from
  // 0 in their number, which is why it can index this array at the end.
  for (int n = 0; n < 6; ++n) pictures[n] = ReadBytes(zone + "Lev0" + std::to_string(n + 1) + ".png");
  tinygltf::Model gltf;
  ExportLevelToGltf(original, "Act1", pictures, &gltf);
  LevelImport imported;
  std::string error;
  ASSERT_TRUE(ConvertGltfLevel(ThroughGlb(gltf, "level.glb"), LevelImportOptions(), &imported, &error)) << error;
  const LevelSource& level = imported.level;
  // The grids must agree before the cells are compared, since the same row, column and layer index
  // the blocks of both levels below.
  ASSERT_EQ(level.originX, original.originX);
  ASSERT_EQ(level.originZ, original.originZ);
  ASSERT_EQ(level.columns, original.columns);
  ASSERT_EQ(level.rows, original.rows);
  ASSERT_EQ(level.layerCount, original.layerCount);
  for (int l = 0; l < level.layerCount; ++l) EXPECT_EQ(level.layerTexture[l], original.layerTexture[l]);
  size_t compared = 0;
  for (int r = 0; r < level.rows; ++r) {
    for (int c = 0; c < level.columns; ++c) {
      for (int l = 0; l < level.layerCount; ++l) {
        // Gives one block's triangles in sorted order, so the import is free to store a cell's
        // triangles in another sequence.
        auto triangles = [&](const LevelSource& s) {
          const LevelMeshSource& block = s.blocks[GetLevelBlockIndex(&s, r, c, l)];
          std::vector<Triangle> list;
          for (size_t t = 0; t + 2 < block.indices.size(); t += 3)
            list.push_back({block.vertices[block.indices[t]], block.vertices[block.indices[t + 1]],
                            block.vertices[block.indices[t + 2]]});
          std::sort(list.begin(), list.end(), TriangleBefore);
          return list;
        };
        std::vector<Triangle> want = triangles(original), got = triangles(level);
        // Equal counts are required here because the loop below indexes both lists with the same
        // t.
        ASSERT_EQ(got.size(), want.size()) << "cell row " << r << ", column " << c << ", layer " << l;
        for (size_t t = 0; t < want.size(); ++t)
          for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(SameVertex(got[t][k], want[t][k], 1e-4f)) << "cell row " << r << ", column " << c;
        compared += want.size();
      }
    }
  }
  EXPECT_GT(compared, 100000u);
  ASSERT_EQ(imported.pictures.size(), 6u);
  for (const LevelPicture& picture : imported.pictures) EXPECT_EQ(picture.bytes, pictures[picture.number]);

  // So the floor is the same under every point: a 10-unit lattice over the whole level.
  std::vector<uint8_t> written;
  // The imported level is written in the game's own format, so that both passes below go through
  // the game's reader and floor test.
  WriteLevelModel(&written, &level);
  std::vector<float> heights[2];
  // ObjectFloorCollision works on the global LevelModel, so the two files take turns in it: the
  // baked one first, then the reimported one, each released before the next is read.
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<uint8_t>& file = pass == 0 ? bytes : written;
    ASSERT_TRUE(ReadLevelModel(&LevelModel, file.data(), file.size()));
    // 240 steps each way, -1195 to 1195, make 57600 points per pass, all halfway between multiples
    // of 10.
    for (float x = -1195; x < 1200; x += 10) {
      for (float z = -1195; z < 1200; z += 10) {
        float px = x, py = 1000, pz = z;
        // A hit leaves the floor's height in py. A miss is stored as NAN, which ASSERT_NEAR never
        // accepts, so a point without floor fails even when both files miss it.
        heights[pass].push_back(ObjectFloorCollision(&px, &py, &pz, 0, -2000, 0) ? py : NAN);
      }
    }
    ReleaseLevelModel(&LevelModel);
  }
  ASSERT_EQ(heights[0].size(), heights[1].size());
  for (size_t i = 0; i < heights[0].size(); ++i) ASSERT_NEAR(heights[1][i], heights[0][i], 1e-4f) << "point " << i;
}

TEST_F(GltfRoundTrip, TheAnimationComesBackWithTheSameNodesAndPoses) {
  std::vector<uint8_t> aniBytes = ReadBytes(BakedData() + "/Characters/Dravo.ani");
  std::vector<uint8_t> modelBytes = ReadBytes(BakedData() + "/Characters/Dravo.tmf");
  // Static storage keeps these structures off the stack.
  static Animator original, back;
  TMF model = {};
  AnimationNames names;
  ASSERT_TRUE(ReadAnimation(&original, aniBytes.data(), aniBytes.size()));
  ASSERT_TRUE(ReadAnimationNames(aniBytes, &names));
  ASSERT_TRUE(ReadModel(&model, modelBytes.data(), modelBytes.size()));
  tinygltf::Model gltf;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(ExportAnimationToGltf(original, names, model, "Dravo", {}, &gltf, &notes, &error)) << error;
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(notes.empty()) << notes.front();
  AnimationImport imported;
  ASSERT_TRUE(ConvertGltfAnimation(ThroughGlb(gltf, "dravo.glb"), AnimationImportOptions(), &imported, &error))
      << error;
  // What gets compared is the animation after the game's writer and reader, not the importer's own
  // structures.
  std::vector<uint8_t> written;
  WriteAnimation(&written, &imported.animation);
  ASSERT_TRUE(ReadAnimation(&back, written.data(), written.size())) << "the game refuses the imported animation";
  // Borrows the vectors inside imported: that object must outlive it, and it must not go to
  // ReleaseModel, which is why only the original model is released at the end.
  TMF backModel = {};
  backModel.vertices = imported.model.vertices.data();
  backModel.vertexCount = uint16_t(imported.model.vertices.size());
  backModel.indices = imported.model.indices.data();
  backModel.indexCount = uint16_t(imported.model.indices.size());

  // The same nodes, owning the same vertices, chained the same way.
  ASSERT_EQ(int(imported.animation.nodes.size()), names.nodeCount);
  std::vector<std::vector<int>> chains = FindChains(original), backChains = FindChains(back);
  for (int n = 0; n < names.nodeCount; ++n) {
    // Describes a node by the values of its vertices instead of their indices, sorted, so neither
    // the numbering nor the order within the node matters. The values themselves must be exactly
    // equal.
    auto vertexSet = [](const AnimationNode& node, const TMF& m) {
      std::vector<std::array<float, 8>> set;
      for (int i = 0; i < node.vertexCount; ++i) {
        const float* f = &m.vertices[node.vertexIndices[i]].x;
        set.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
      }
      std::sort(set.begin(), set.end());
      return set;
    };
    EXPECT_EQ(vertexSet(back.nodes[n], backModel), vertexSet(original.nodes[n], model)) << "node " << n;
    EXPECT_EQ(backChains[n], chains[n]) << "node " << n;
  }

  // Every entry of every animation: the same turn of every node within half a
  // degree, and the game poses the model alike.
  int entries = 0;
  for (int a = 0; a < ANIMATION_LIMIT; ++a) {
    const AnimationEntry& want = original.animations[a];
    const AnimationEntry& got = back.animations[a];
    // Has to hold before the entries are walked, because the original's count also bounds the
    // reads from the imported frame list.
    ASSERT_EQ(got.frameCount, want.frameCount) << "animation " << a;
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.loopFrame, want.loopFrame);
    for (int k = 0; k < want.frameCount; ++k, ++entries) {
      for (int n = 0; n < names.nodeCount; ++n) {
        const AnimationNode& o = original.nodes[n];
        const AnimationNode& b = back.nodes[n];
        double r0[9], r1[9];
        // Angles are compared as composed turns, since different angles can give the same one: 180
        // degrees about all three axes is no turn at all. Each file looks up its own key through
        // frames[k], so key frames may be numbered differently.
        ComposeNodeRotation(o.rotationZ[want.frames[k]], o.rotationY[want.frames[k]], o.rotationX[want.frames[k]], r0);
        ComposeNodeRotation(b.rotationZ[got.frames[k]], b.rotationY[got.frames[k]], b.rotationX[got.frames[k]], r1);
        EXPECT_LT(GetRotationDifference(r0, r1), 0.5) << "animation " << a << " entry " << k << " node " << n;
      }
      std::vector<VertexNormal> posed = PoseWithGame(original, model, a, k);
      std::vector<VertexNormal> backPosed = PoseWithGame(back, backModel, a, k);
      // Vertex v is compared with vertex v, so unlike the vertex sets above this needs both models
      // to keep the same vertex order.
      for (size_t v = 0; v < posed.size(); ++v)
        ASSERT_TRUE(SameVertex(backPosed[v], posed[v], 1e-3f))
            << "animation " << a << " entry " << k << " vertex " << v;
    }
  }
  // The entry counts of the default set's animations, 27 in all; the 6 is the run in slot 2. A
  // change to that data has to be matched here.
  EXPECT_EQ(entries, 2 + 2 + 6 + 12 + 3 + 2);
  ReleaseModel(&model);
  ReleaseAnimation(&original);
  ReleaseAnimation(&back);
}

namespace {

// Of a glTF scene's triangles, how many wind counter-clockwise (glTF's front)
// towards their own vertex normals, and how many in all.
void CountFrontFaces(const tinygltf::Model& model, size_t* agreeing, size_t* total) {
  *agreeing = *total = 0;
  // Both counts are already zeroed, so a failed ASSERT, which leaves only this helper, still gives
  // the caller defined numbers along with the recorded failure.
  for (const tinygltf::Mesh& mesh : model.meshes) {
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
      std::vector<float> positions, normals;
      std::vector<uint32_t> indices;
      std::string error;
      ASSERT_TRUE(ReadAccessorFloats(model, primitive.attributes.at("POSITION"), 3, &positions, &error)) << error;
      ASSERT_TRUE(ReadAccessorFloats(model, primitive.attributes.at("NORMAL"), 3, &normals, &error)) << error;
      ASSERT_TRUE(ReadAccessorIndices(model, primitive.indices, 1, &indices, &error)) << error;
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const float* a = &positions[indices[t] * 3];
        const float* b = &positions[indices[t + 1] * 3];
        const float* c = &positions[indices[t + 2] * 3];
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise. For (0,0,0), (1,0,0), (0,0,-1) it is (0,1,0): the face looks up.
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Adds up the product with all three corner normals, so one smoothed normal leaning away
        // does not decide alone. A triangle without area sums to 0 and counts in the total only.
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
          const float* normal = &normals[indices[t + k] * 3];
          sum += n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2];
        }
        *agreeing += sum > 0.0;
        ++*total;
      }
    }
  }
}

}  // namespace

TEST_F(GltfRoundTrip, ExportsFaceTheWayGltfExpectsAndShowTheirPictures) {
  // glTF's front faces wind counter-clockwise towards the viewer: every
  // exported face must wind towards its own normals, or Blender shows its back.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(BakedData())) {
    if (entry.path().extension() != ".tmf") continue;
    SCOPED_TRACE(entry.path().string());
    std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    TMF model = {};
    ASSERT_TRUE(ReadModel(&model, bytes.data(), bytes.size()));
    tinygltf::Model gltf;
    ExportModelToGltf(model, "Model", {}, &gltf);
    size_t agreeing, total;
    CountFrontFaces(gltf, &agreeing, &total);
    // Leaves room for about one face in a hundred to disagree. The integer division rounds down:
    // of 250 faces, 247 must agree.
    EXPECT_GE(agreeing, total * 99 / 100) << agreeing << " of " << total;
    ReleaseModel(&model);
    ++files;
  }
  EXPECT_GE(files, 6);

  const std::string zone = BakedData() + "/Levels/TestZone/";
  LevelSource level;
  ASSERT_TRUE(ReadLevelSource(ReadBytes(zone + "Act1.lmf"), &level));
  std::vector<uint8_t> pictures[6];
  for (int n = 0; n < 6; ++n) pictures[n] = ReadBytes(zone + "Lev0" + std::to_string(n + 1) + ".png");
  tinygltf::Model gltf;
  ExportLevelToGltf(level, "Act1", pictures, &gltf);
  size_t agreeing, total;
  CountFrontFaces(gltf, &agreeing, &total);
  EXPECT_GE(agreeing, total * 99 / 100) << agreeing << " of " << total;
  // One node per layer, each showing its own picture.
  ASSERT_EQ(gltf.nodes[0].children.size(), 6u);
  ASSERT_EQ(gltf.images.size(), 6u);
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(gltf.images[n].name, "Lev0" + std::to_string(n + 1));
    EXPECT_EQ(gltf.images[n].mimeType, "image/png");
  }
}

TEST_F(GltfRoundTrip, ResampledAnimationTakesItsSpeedFromItsKeys) {
  // As a modelling program that samples every frame at 24 a second writes it
  // back: the kept speed no longer fits the keys, so it comes from them.
  std::vector<uint8_t> aniBytes = ReadBytes(BakedData() + "/Characters/Dravo.ani");
  std::vector<uint8_t> modelBytes = ReadBytes(BakedData() + "/Characters/Dravo.tmf");
  static Animator original;
  TMF model = {};
  AnimationNames names;
  ASSERT_TRUE(ReadAnimation(&original, aniBytes.data(), aniBytes.size()));
  ASSERT_TRUE(ReadAnimationNames(aniBytes, &names));
  ASSERT_TRUE(ReadModel(&model, modelBytes.data(), modelBytes.size()));
  tinygltf::Model gltf;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(ExportAnimationToGltf(original, names, model, "Dravo", {}, &gltf, &notes, &error)) << error;
  AnimationImportOptions options;
  // Sends the glTF animation "2_Run" to slot 2, the slot read back below.
  options.map = {{"2_Run", 2}};
  options.rate = 24.0;
  AnimationImport imported;
  ASSERT_TRUE(ConvertGltfAnimation(gltf, options, &imported, &error)) << error;
  // Run: 6 keys at speed 60 last 5 x 4/60 s = 1/3 s, so 9 keys at 24 a second, speed 4 x 24.
  const AnimationEntrySource& run = imported.animation.animations[2];
  // A third of a second at 24 a second is 8 steps, and 8 steps have 9 keys because both ends
  // count.
  EXPECT_EQ(run.frames.size(), 9u);
  // Speed is four times the keys played per second: the 60 of the original means 15 a second, and
  // 24 a second gives 96.
  EXPECT_EQ(run.speed, 96);
  EXPECT_EQ(run.loopFrame, 0);
  ReleaseModel(&model);
  ReleaseAnimation(&original);
}
