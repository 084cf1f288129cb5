// Animations made in a modelling program, brought in through glTF: an
// armature whose bones rest turned (as Blender's do) is imported, and the
// game's own skinning poses the model where glTF's skinning puts it, within
// what whole degrees allow. Then the options and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AnimationImport.h"
#include "DataFolder.h"
#include "Gltf.h"
#include "TestGltf.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

// Column-major 4 x 4 matrices of the test's own, for glTF's skinning.
struct M {
  // Element column * 4 + row, so m[12] to m[14] hold the move.
  double m[16];
};
// The product applies b first and then a, so a parent's world goes on the left and the child's
// local transform on the right. The sum builds up in r, which therefore has to start at zero.
M Multiply(const M& a, const M& b) {
  M r = {};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r.m[c * 4 + row] += a.m[k * 4 + row] * b.m[c * 4 + k];
  return r;
}
// The quaternion is in glTF's order x, y, z, w and has to be of unit length, since nothing here
// normalises it. The move is along y alone.
M FromTurn(const std::vector<double>& q, double ty) {
  double x = q[0], y = q[1], z = q[2], w = q[3];
  M r = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, 2 * (x * y - z * w),
          1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, 2 * (x * z + y * w), 2 * (y * z - x * w),
          1 - 2 * (x * x + y * y), 0, 0, ty, 0, 1}};
  return r;
}
// A rigid transform's inverse: the turn transposed, the move turned back.
M InvertRigid(const M& a) {
  M r = {};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) r.m[c * 4 + row] = a.m[row * 4 + c];
  // This reads the turn already transposed into r, so it has to follow the loop above. With no
  // turn and a move of (0, 1, 0) it gives (0, -1, 0).
  for (int row = 0; row < 3; ++row)
    r.m[12 + row] = -(r.m[row] * a.m[12] + r.m[4 + row] * a.m[13] + r.m[8 + row] * a.m[14]);
  r.m[15] = 1;
  return r;
}

// Each joint's world transform, from the joints' turns relative to their parents.
std::vector<M> ChainWorlds(const SkinnedScenePlan& plan, const std::vector<std::vector<double>>& turns) {
  std::vector<M> worlds;
  for (int j = 0; j < plan.joints; ++j) {
    // The root stands 1 up and each later joint plan.spacing further along its parent's y.
    // Unturned, three joints lie at 1, 1 + spacing and 1 + 2 * spacing. The last world pushed is
    // the parent, which holds only for a single unbranched chain.
    M local = FromTurn(turns[j], j == 0 ? 1.0 : plan.spacing);
    worlds.push_back(j == 0 ? local : Multiply(worlds.back(), local));
  }
  return worlds;
}

// The game's pose of the model for one key frame of one animation.
std::vector<VertexNormal> PoseWithGame(Animator* animator, std::vector<VertexNormal> model,
                                       const std::vector<uint16_t>& indices, int animation, int position) {
  std::vector<VertexNormal> posed = model;
  DravoAni = *animator;
  DravoAni.animations[animation].speed = 0;
  // Current and next name the same animation and key frame, so a blend between the two can only
  // give that key frame.
  DravoAni.animation = DravoAni.nextAnimation = uint8_t(animation);
  DravoAni.frame = DravoAni.nextFrame = uint16_t(position);
  // The base model points into this function's own copy of the vertices, which is gone after the
  // return; the globals are cleared below for that reason.
  DravoBaseModel = {model.data(), uint16_t(model.size()), const_cast<uint16_t*>(indices.data()),
                    uint16_t(indices.size())};
  DravoModel = DravoBaseModel;
  // Only the vertices get their own buffer, so the pose lands in posed while the base keeps the
  // rest pose to skin from.
  DravoModel.vertices = posed.data();
  ProcessPlayerAnimation();
  // Zeroed, not released: the caller poses further key frames from the same animator and releases
  // it once at the end.
  std::memset(&DravoAni, 0, sizeof DravoAni);
  DravoBaseModel = DravoModel = TMF{};
  return posed;
}

// Goes through a real file, so the loader is tested along with the conversion. Saving and loading
// must succeed, but a refused conversion is just returned, because some tests expect one. Every
// call writes over the same file.
bool Import(const SkinnedScenePlan& plan, const AnimationImportOptions& options, AnimationImport* out,
            std::string* error) {
  tinygltf::Model model;
  EXPECT_TRUE(SaveTestGlb(MakeSkinnedScene(plan), "skinned.glb"));
  EXPECT_TRUE(LoadGltfFile("skinned.glb", &model, error)) << *error;
  return ConvertGltfAnimation(model, options, out, error);
}

class GltfAnimationImport : public testing::Test {
 protected:
  DataFolder folder;
};

}  // namespace

TEST_F(GltfAnimationImport, GamePosesTheModelAsGltfSkinsIt) {
  SkinnedScenePlan plan;
  plan.joints = 3;
  plan.animations = 2;
  plan.keys = 3;
  plan.names = {"Idle", "2_Run"};
  AnimationImport imported;
  std::string error;
  ASSERT_TRUE(Import(plan, AnimationImportOptions(), &imported, &error)) << error;
  const AnimationSource& source = imported.animation;
  // "2_Run" asks for number 2; "Idle" takes the first free one; 1 is filled in.
  ASSERT_EQ(source.animations.size(), 3u);
  EXPECT_EQ(source.animations[0].name, "Idle");
  EXPECT_EQ(source.animations[2].name, "Run");
  EXPECT_EQ(source.animations[1].frames.size(), 1u);
  // Three bones chained root first; the shared vertex went to its heavier joint.
  ASSERT_EQ(source.nodes.size(), 3u);
  EXPECT_EQ(source.skinList, (std::vector<uint8_t>{SKIN_CHAIN_MODE, 2, 1, 0, SKIN_CHAIN_MODE}));
  // Between them the two lists hold vertices 0 to 7 once each: a vertex follows one bone only,
  // with no blended weights.
  EXPECT_EQ(source.nodes[0].vertices, (std::vector<uint16_t>{0, 2, 3}));
  EXPECT_EQ(source.nodes[1].vertices, (std::vector<uint16_t>{1, 4, 5, 6, 7}));

  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, &source);
  // Being static, it starts out all zero.
  static Animator loaded;
  ASSERT_TRUE(ReadAnimation(&loaded, bytes.data(), bytes.size())) << "the game refuses the imported animation";
  const std::vector<VertexNormal>& model = imported.model.vertices;

  // glTF's skinning of each bind-pose vertex, in the game's axes.
  std::vector<std::vector<double>> restTurns;
  for (int j = 0; j < plan.joints; ++j) restTurns.push_back(GetSkinnedSceneRestTurn(plan, j));
  std::vector<M> rest = ChainWorlds(plan, restTurns);
  double worst = 0.0;
  for (int a = 0; a < plan.animations; ++a) {
    // The scene's second animation was filed under number 2 by its name, so the plan's index and
    // the game's number differ.
    int number = a == 0 ? 0 : 2;
    for (int k = 0; k < plan.keys; ++k) {
      std::vector<std::vector<double>> turns;
      for (int j = 0; j < plan.joints; ++j) turns.push_back(GetSkinnedSceneKeyTurn(plan, a, k, j));
      std::vector<M> posedWorlds = ChainWorlds(plan, turns);
      std::vector<VertexNormal> game = PoseWithGame(&loaded, model, imported.model.indices, number, k);
      for (size_t v = 0; v < model.size(); ++v) {
        int joint = imported.model.joints[v];
        // Undoes the joint's rest transform, then applies its posed one; for a joint still at rest
        // the two cancel out.
        M skin = Multiply(posedWorlds[joint], InvertRigid(rest[joint]));
        // The game's z runs against glTF's, so it is negated on the way in and again when the
        // result is compared.
        double p[3] = {model[v].x, model[v].y, -double(model[v].z)}, q[3];
        for (int r = 0; r < 3; ++r)
          q[r] = skin.m[r] * p[0] + skin.m[4 + r] * p[1] + skin.m[8 + r] * p[2] + skin.m[12 + r];
        double dx = game[v].x - q[0], dy = game[v].y - q[1], dz = game[v].z - -q[2];
        double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        worst = std::fmax(worst, distance);
        // Half a degree of rounding moves a point 5 units from its joint by about 0.04, and the
        // errors of a chain's joints add up.
        EXPECT_LT(distance, 0.15) << "animation " << number << " key " << k << " vertex " << v;
      }
    }
  }
  // Stays 0 if no vertex was ever compared, so this catches loops that ran empty.
  EXPECT_GT(worst, 0.0);
  ReleaseAnimation(&loaded);
}

TEST_F(GltfAnimationImport, OptionsPickNumbersRateSpeedAndLoop) {
  SkinnedScenePlan plan;
  plan.animations = 3;
  plan.names = {"Idle", "Walk", "Jump"};
  AnimationImport imported;
  std::string error;
  // By order, each key a key frame; a key a second is speed 4.
  ASSERT_TRUE(Import(plan, AnimationImportOptions(), &imported, &error)) << error;
  ASSERT_EQ(imported.animation.animations.size(), 3u);
  EXPECT_EQ(imported.animation.animations[1].name, "Walk");
  EXPECT_EQ(imported.animation.animations[1].frames.size(), 3u);
  EXPECT_EQ(imported.animation.animations[1].speed, 4);
  // Three animations of three keys each, none of them shared.
  EXPECT_EQ(imported.animation.keyFrameCount, 9);

  AnimationImportOptions options;
  // Jump is left out of the map and number 1 goes unclaimed, yet the list still has three entries
  // because Walk sits at 2.
  options.map = {{"Walk", 2}, {"Idle", 0}};
  options.rate = 2.0;
  options.speeds = {{"Walk", 30}};
  options.loops = {{"*", 1}};
  ASSERT_TRUE(Import(plan, options, &imported, &error)) << error;
  const std::vector<AnimationEntrySource>& entries = imported.animation.animations;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Idle");
  EXPECT_EQ(entries[2].name, "Walk");
  EXPECT_EQ(entries[0].frames.size(), 5u);  // 0 to 2 s at 2 a second
  // Twice the key frames a second doubles the speed of 4 seen above; Walk's own speed of 30
  // overrides this.
  EXPECT_EQ(entries[0].speed, 8);
  EXPECT_EQ(entries[2].speed, 30);
  EXPECT_EQ(entries[0].loopFrame, 1);
  EXPECT_EQ(entries[2].loopFrame, 1);
  ASSERT_FALSE(imported.notes.empty());

  // Starts from fresh options, so that the only thing to refuse is the unknown name.
  options = AnimationImportOptions();
  options.map = {{"Run", 2}};
  EXPECT_FALSE(Import(plan, options, &imported, &error));
  EXPECT_NE(error.find("'Run'"), std::string::npos) << error;
  EXPECT_NE(error.find("Idle, Walk, Jump"), std::string::npos) << error;
  options = AnimationImportOptions();
  // Walk has key frames 0 to 2, so 3 is the first number past its end.
  options.loops = {{"Walk", 3}};
  EXPECT_FALSE(Import(plan, options, &imported, &error));
  EXPECT_NE(error.find("loop frame 3"), std::string::npos) << error;
}

TEST_F(GltfAnimationImport, LimitsAreRefusedSayingWhichOne) {
  // The counts lie just past a limit, except the third row: 60 keys are fine for one animation,
  // but two make 120, over the 100 in all. The last row's 129 keys break that total too, so its
  // text also pins which limit is reported first.
  struct Case {
    int joints, animations, keys;
    const char* says;
  } cases[] = {
      {37, 1, 2, "the game animates 1 to 36 nodes"},
      {2, 11, 2, "the game holds at most 10"},
      {2, 2, 60, "more than 100 different key frames"},
      {2, 1, 129, "at most 128 key frames"},
  };
  for (const Case& c : cases) {
    SkinnedScenePlan plan;
    plan.joints = c.joints;
    plan.animations = c.animations;
    plan.keys = c.keys;
    AnimationImport imported;
    std::string error;
    EXPECT_FALSE(Import(plan, AnimationImportOptions(), &imported, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(GltfModelImport, MissingNormalsAreSmoothWithinTheCreaseAngle) {
  // A cube without normals: its faces meet at 90 degrees.
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  std::vector<float> positions;
  // The low three bits of k choose the signs of x, y and z: corner 5 is (1, -1, 1).
  for (int k = 0; k < 8; ++k)
    positions.insert(positions.end(), {k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f});
  // Two triangles a face, wound counter-clockwise seen from outside, which is what makes the
  // computed normals point outwards.
  std::vector<uint32_t> indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  int mesh = AddTestGltfMesh(&model, positions, {}, {}, indices, -1);
  model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "Cube", mesh, {}, {}, {}));
  // One angle below the cube's 90 degrees and one above it, so the same edges are first split and
  // then smoothed.
  for (float crease : {30.0f, 120.0f}) {
    ModelImportOptions options;
    options.creaseDegrees = crease;
    ModelImport imported;
    std::string error;
    ASSERT_TRUE(ConvertGltfModel(model, options, -1, &imported, &error)) << error;
    // Sharp: each face keeps its own corners, normals square to the face.
    // Smooth: the eight corners are shared, normals along the diagonals.
    EXPECT_EQ(imported.vertices.size(), crease < 90 ? 24u : 8u);
    for (const VertexNormal& v : imported.vertices) {
      // A normal square to a face has a largest component of 1; one along a diagonal has three
      // equal ones of 1 / sqrt(3), about 0.57735.
      double largest = std::fmax(std::fabs(v.nx), std::fmax(std::fabs(v.ny), std::fabs(v.nz)));
      EXPECT_NEAR(largest, crease < 90 ? 1.0 : 0.57735, 1e-4);
      // The cube is centred on the origin, so an outward normal has a positive dot product with
      // its corner's position.
      EXPECT_GT(v.nx * v.x + v.ny * v.y + v.nz * v.z, 0.0f) << "a normal points into the cube";
    }
  }
}
