// A level made in a modelling program, brought in through glTF: the test
// builds its own scene (TestGltf.h: bumpy ground crossing cell borders under a
// turned node, a raised platform under a mirrored one, a PNG and a JPEG),
// imports it, and plays on it with the game's own loader and floor test.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DataFolder.h"
#include "Gltf.h"
#include "LevelImport.h"
#include "TestGltf.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "mods/ModAPI.h"
#include "platform/Input.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

const char LEVEL_PATH[] = "Data/Levels/TestZone/Act1.lmf";

// The highest surface of the scene's triangles over game (x, z), with glTF's
// z being the game's -z; false when none lies there.
bool FindSceneHeight(const TestZoneScene& scene, float x, float z, float* height) {
  double gz = -z;
  bool found = false;
  for (const auto* list : {&scene.ground, &scene.platform}) {
    for (const TestGltfTriangle& t : *list) {
      double ax = t.p[0][0], az = t.p[0][2], bx = t.p[1][0], bz = t.p[1][2], cx = t.p[2][0], cz = t.p[2][2];
      double det = (bz - cz) * (ax - cx) + (cx - bx) * (az - cz);
      if (std::fabs(det) < 1e-9) continue;  // a wall seen edge on
      double l0 = ((bz - cz) * (x - cx) + (cx - bx) * (gz - cz)) / det;
      double l1 = ((cz - az) * (x - cx) + (ax - cx) * (gz - cz)) / det;
      double l2 = 1 - l0 - l1;
      if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9) continue;
      float y = float(l0 * t.p[0][1] + l1 * t.p[1][1] + l2 * t.p[2][1]);
      if (!found || y > *height) *height = y;
      found = true;
    }
  }
  return found;
}

class GltfLevelImport : public testing::Test {
 protected:
  DataFolder folder;
  TestZoneScene scene;
  LevelImport imported;

  void SetUp() override {
    scene = MakeTestZoneScene();
    ASSERT_TRUE(SaveTestGlb(scene.model, "scene.glb"));
    WriteTestFile("stone.jpg", scene.stoneJpeg);
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(LoadGltfFile("scene.glb", &model, &error)) << error;
    ASSERT_TRUE(ConvertGltfLevel(model, LevelImportOptions(), &imported, &error)) << error;
    WriteTestFile(LEVEL_PATH, std::string());
    ASSERT_TRUE(WriteLevelImport(imported, LEVEL_PATH, &error)) << error;
    LoadLevelModel(&LevelModel, LEVEL_PATH);
    ASSERT_GT(LevelModel.rows, 0) << "the game refused the imported level";
  }
  void TearDown() override { ReleaseLevelModel(&LevelModel); }

  // The floor test straight down from high above (x, z).
  static bool CastDown(float x, float z, float* y) {
    float px = x, py = 200, pz = z;
    bool hit = ObjectFloorCollision(&px, &py, &pz, 0, -400, 0) != 0;
    *y = py;
    return hit;
  }
};

}  // namespace

TEST_F(GltfLevelImport, GridCoversTheSceneWithOneLayerPerPicture) {
  // Ground x -110..110 and glTF z -95..95 (game z 95..-95): 5 x 4 cells from a 50-unit multiple.
  EXPECT_EQ(LevelModel.originX, -150.0f);
  EXPECT_EQ(LevelModel.originZ, -100.0f);
  EXPECT_EQ(LevelModel.columns, 6);
  EXPECT_EQ(LevelModel.rows, 4);
  ASSERT_EQ(LevelModel.layerCount, 2);
  EXPECT_EQ(LevelModel.layerTexture[0], 0);  // the ground's checkerboard, met first
  EXPECT_EQ(LevelModel.layerTexture[1], 1);  // the platform's stone
  EXPECT_EQ(imported.sceneTriangles, scene.ground.size() + scene.platform.size());
  EXPECT_GT(imported.levelTriangles, imported.sceneTriangles) << "no triangle was cut at a cell border";
}

TEST_F(GltfLevelImport, FloorTestFindsTheSceneUnderEveryPointOfA2UnitLattice) {
  int points = 0, onPlatform = 0;
  for (float x = -108; x <= 108; x += 2) {
    for (float z = -93; z <= 93; z += 2) {
      float expected, y;
      ASSERT_TRUE(FindSceneHeight(scene, x, z, &expected)) << x << ", " << z;
      ASSERT_TRUE(CastDown(x, z, &y)) << "no ground under x " << x << ", z " << z;
      EXPECT_NEAR(y, expected, 2e-3) << "at x " << x << ", z " << z;
      // Ground faces up: the tilt never turns the player over.
      EXPECT_LT(std::fabs(PlayerTargetRotationX), 1.0f) << x << ", " << z;
      onPlatform += std::fabs(expected - TEST_ZONE_PLATFORM_TOP) < 1e-4f;
      ++points;
    }
  }
  EXPECT_EQ(points, 109 * 94);
  // The platform lies at glTF z -60.5..-19.5: north of the start in the game (z 19.5..60.5).
  EXPECT_EQ(onPlatform, 22 * 20);
  float y;
  ASSERT_TRUE(CastDown(52, 40, &y));
  EXPECT_EQ(y, TEST_ZONE_PLATFORM_TOP);
  EXPECT_EQ(PlayerTargetRotationX, 0.0f);
  EXPECT_EQ(PlayerTargetRotationZ, 0.0f);
  ASSERT_TRUE(CastDown(52, -40, &y));
  EXPECT_NEAR(y, GetTestZoneGroundHeight(52, 40), 0.5f);
}

TEST_F(GltfLevelImport, RaysAlongTheCutsFindNoCrack) {
  // Every border line inside the ground, sampled far more finely than the
  // lattice, and every grid corner: a crack of any width would let one through.
  int rays = 0;
  for (int k = 1; k < LevelModel.columns; ++k) {
    float x = LevelModel.originX + 50.0f * k;
    for (float z = -93; z <= 93; z += 0.37f, ++rays) {
      float y;
      EXPECT_TRUE(CastDown(x, z, &y)) << "crack at x " << x << ", z " << z;
    }
  }
  for (int k = 1; k < LevelModel.rows; ++k) {
    float z = LevelModel.originZ + 50.0f * k;
    for (float x = -108; x <= 108; x += 0.37f, ++rays) {
      float y;
      EXPECT_TRUE(CastDown(x, z, &y)) << "crack at x " << x << ", z " << z;
    }
  }
  EXPECT_GT(rays, 2000);
}

TEST_F(GltfLevelImport, EveryPieceLiesInItsOwnCellFacingItsNormals) {
  const LevelSource& level = imported.level;
  for (int r = 0; r < level.rows; ++r) {
    for (int c = 0; c < level.columns; ++c) {
      float x0 = level.originX + 50.0f * c, z0 = level.originZ + 50.0f * r;
      for (int l = 0; l < level.layerCount; ++l) {
        const LevelMeshSource& block = level.blocks[GetLevelBlockIndex(&level, r, c, l)];
        for (const VertexNormal& v : block.vertices) {
          ASSERT_GE(v.x, x0 - 1e-3f);
          ASSERT_LE(v.x, x0 + 50.0f + 1e-3f);
          ASSERT_GE(v.z, z0 - 1e-3f);
          ASSERT_LE(v.z, z0 + 50.0f + 1e-3f);
        }
        // The face the game draws (its product) and the vertex normals point the same way.
        for (size_t t = 0; t < block.indices.size(); t += 3) {
          const VertexNormal& a = block.vertices[block.indices[t]];
          const VertexNormal& b = block.vertices[block.indices[t + 1]];
          const VertexNormal& d = block.vertices[block.indices[t + 2]];
          double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
          double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
          for (const VertexNormal* v : {&a, &b, &d}) EXPECT_GT(nx * v->nx + ny * v->ny + nz * v->nz, 0.0);
        }
      }
    }
  }
}

TEST_F(GltfLevelImport, PiecesMeetAtTheSameCornersOnBothSidesOfEveryBorder) {
  // A corner on a border seen from one side only is a crack or a T-junction.
  const LevelSource& level = imported.level;
  using Point = std::tuple<uint32_t, uint32_t, uint32_t>;
  int compared = 0;
  for (int axis = 0; axis < 2; ++axis) {
    int cells = axis == 0 ? level.columns : level.rows;
    for (int k = 1; k < cells; ++k) {
      float border = (axis == 0 ? level.originX : level.originZ) + 50.0f * k;
      std::set<Point> sides[2];
      for (int r = 0; r < level.rows; ++r) {
        for (int c = 0; c < level.columns; ++c) {
          int cell = axis == 0 ? c : r;
          if (cell != k - 1 && cell != k) continue;
          for (int l = 0; l < level.layerCount; ++l) {
            for (const VertexNormal& v : level.blocks[GetLevelBlockIndex(&level, r, c, l)].vertices) {
              if ((axis == 0 ? v.x : v.z) != border) continue;
              uint32_t bits[3];
              std::memcpy(bits, &v.x, sizeof bits);
              sides[cell == k].insert({bits[0], bits[1], bits[2]});
            }
          }
        }
      }
      EXPECT_EQ(sides[0], sides[1]) << "border " << k << (axis == 0 ? " along x" : " along z");
      compared += int(sides[0].size());
    }
  }
  EXPECT_GT(compared, 100);
}

TEST_F(GltfLevelImport, PicturesAreWrittenAsPngBesideTheLevel) {
  int width, height, channels;
  unsigned char* ground = stbi_load("Data/Levels/TestZone/Lev01.png", &width, &height, &channels, 3);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(ground[0], TEST_ZONE_GROUND_COLOUR[0]);
  EXPECT_EQ(ground[1], TEST_ZONE_GROUND_COLOUR[1]);
  stbi_image_free(ground);
  // The JPEG stone became a PNG of the same picture (give or take its compression).
  std::vector<uint8_t> bytes(8);
  FILE* file = fopen("Data/Levels/TestZone/Lev02.png", "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fread(bytes.data(), 1, 8, file), 8u);
  fclose(file);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  unsigned char* stone = stbi_load("Data/Levels/TestZone/Lev02.png", &width, &height, &channels, 3);
  ASSERT_NE(stone, nullptr);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(stone[(32 * 64 + 32) * 3 + c], TEST_ZONE_PLATFORM_COLOUR[c], 8);
  stbi_image_free(stone);
  struct stat info;
  EXPECT_NE(stat("Data/Levels/TestZone/Lev03.png", &info), 0) << "a third picture was written";
}

TEST_F(GltfLevelImport, PlayerStandsAtTheStartPoint) {
  uint8_t noKeys[512] = {};
  keys = noKeys;
  StepMainGame();  // lays out the start
  for (int frame = 0; frame < 180; ++frame) StepMainGame();
  const PlayerData& p = Player[0];
  EXPECT_EQ(p.inAir, 0);
  EXPECT_NEAR(p.xPos, 0.0f, 0.01f);
  EXPECT_NEAR(p.zPos, 0.0f, 0.01f);
  EXPECT_NEAR(p.yPos, GetTestZoneGroundHeight(0, 0), 0.05f);
}

namespace {

// A flat square at height 0 over [x0, x1] x [z0, z1] in glTF axes, facing up.
void AddFloorSquare(tinygltf::Model* model, float x0, float z0, float x1, float z1, int material) {
  std::vector<float> positions = {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1};
  int mesh = AddTestGltfMesh(model, positions, {}, {}, {0, 3, 2, 0, 2, 1}, material);
  model->scenes[0].nodes.push_back(AddTestGltfNode(model, "Square", mesh, {}, {}, {}));
}

int AddPlainMaterial(tinygltf::Model* model, const std::string& name) {
  tinygltf::Material material;
  material.name = name;
  model->materials.push_back(material);
  return int(model->materials.size() - 1);
}

tinygltf::Model MakeMixedScene() {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  model.defaultScene = 0;
  uint8_t a[3] = {10, 20, 30}, b[3] = {200, 200, 200};
  AddFloorSquare(&model, -40, -10, -20, 10, AddPlainMaterial(&model, "Grey"));
  AddFloorSquare(&model, -20, -10, 0, 10,
                 AddTestGltfPictureMaterial(&model, "Lev03", MakeCheckerPng(8, a, b), "image/png"));
  AddFloorSquare(&model, 0, -10, 20, 10, AddPlainMaterial(&model, "Untextured9"));
  AddFloorSquare(&model, 20, -10, 40, 10, -1);
  return model;
}

}  // namespace

TEST(GltfLevelImportLayers, PicturesKeepTheirLevNumberAndPlainMaterialsTake6To9) {
  LevelImport imported;
  std::string error;
  ASSERT_TRUE(ConvertGltfLevel(MakeMixedScene(), LevelImportOptions(), &imported, &error)) << error;
  const LevelSource& level = imported.level;
  ASSERT_EQ(level.layerCount, 4);
  // Lev03 keeps 2; "Grey" takes 6, the material-less square 7; "Untextured9" asks for 9.
  EXPECT_EQ(std::vector<int>(level.layerTexture, level.layerTexture + 4), (std::vector<int>{2, 6, 7, 9}));
  ASSERT_EQ(imported.pictures.size(), 1u);
  EXPECT_EQ(imported.pictures[0].number, 2);
  // Each square (20 x 20, cut at z = 0) lands whole on its own layer: the Lev03 one (x -20..0) on layer 0.
  double area[4] = {};
  for (int r = 0; r < level.rows; ++r) {
    for (int c = 0; c < level.columns; ++c) {
      for (int l = 0; l < 4; ++l) {
        const LevelMeshSource& block = level.blocks[GetLevelBlockIndex(&level, r, c, l)];
        for (size_t t = 0; t < block.indices.size(); t += 3) {
          const VertexNormal& a = block.vertices[block.indices[t]];
          const VertexNormal& b = block.vertices[block.indices[t + 1]];
          const VertexNormal& d = block.vertices[block.indices[t + 2]];
          area[l] += 0.5 * std::fabs(double(b.x - a.x) * (d.z - a.z) - double(b.z - a.z) * (d.x - a.x));
        }
        for (const VertexNormal& v : block.vertices) {
          if (l == 0) { EXPECT_TRUE(v.x >= -20 && v.x <= 0) << v.x; }
        }
      }
    }
  }
  for (double a : area) EXPECT_NEAR(a, 400.0, 1e-3);
}

TEST(GltfLevelImportLayers, OriginComesFromTheBoundsOrTheOptions) {
  LevelImport imported;
  std::string error;
  ASSERT_TRUE(ConvertGltfLevel(MakeMixedScene(), LevelImportOptions(), &imported, &error)) << error;
  EXPECT_EQ(imported.level.originX, -50.0f);
  EXPECT_EQ(imported.level.originZ, -50.0f);
  EXPECT_EQ(imported.level.columns, 2);
  EXPECT_EQ(imported.level.rows, 2);
  LevelImportOptions options;
  options.hasOrigin = true;
  options.originX = -45.0f;
  options.originZ = -10.0f;
  ASSERT_TRUE(ConvertGltfLevel(MakeMixedScene(), options, &imported, &error)) << error;
  EXPECT_EQ(imported.level.originX, -45.0f);
  EXPECT_EQ(imported.level.originZ, -10.0f);
  EXPECT_EQ(imported.level.columns, 2);  // x -45..55
  EXPECT_EQ(imported.level.rows, 1);     // z -10..40
  options.originX = -30.0f;
  EXPECT_FALSE(ConvertGltfLevel(MakeMixedScene(), options, &imported, &error));
  EXPECT_NE(error.find("before the grid origin"), std::string::npos) << error;
}

TEST(GltfLevelImportMod, TheModdingGuidesLevelModPlaysTheImportedLevel) {
  // The mod.ini and modconfig.ini of the guide's Blender walk-through, as written there.
  std::ifstream file(std::string(std::getenv("KELTO_SOURCE_DIR")) + "/docs/modding.md");
  std::stringstream text;
  text << file.rdbuf();
  std::string guide = text.str();
  size_t section = guide.find("## Worked example: your own level from Blender");
  ASSERT_NE(section, std::string::npos);
  std::string modIni, modConfig;
  for (size_t at = guide.find("```\n", section); at != std::string::npos; at = guide.find("```\n", at)) {
    size_t end = guide.find("```", at + 4);
    ASSERT_NE(end, std::string::npos);
    std::string block = guide.substr(at + 4, end - at - 4);
    // The guide indents its blocks under the numbered steps.
    std::string unindented;
    std::stringstream lines(block);
    for (std::string line; std::getline(lines, line);) {
      size_t text = line.find_first_not_of(' ');
      unindented += (text == std::string::npos ? "" : line.substr(text)) + "\n";
    }
    if (unindented.find("Name=My Zone") != std::string::npos) modIni = unindented;
    if (unindented.find("[mods]") != std::string::npos) modConfig = unindented;
    at = end + 3;
  }
  ASSERT_FALSE(modIni.empty());
  ASSERT_FALSE(modConfig.empty());

  DataFolder folder;
  TestZoneScene scene = MakeTestZoneScene();
  ASSERT_TRUE(SaveTestGlb(scene.model, "MyZone.glb"));
  WriteTestFile("stone.jpg", scene.stoneJpeg);
  tinygltf::Model model;
  LevelImport imported;
  std::string error;
  ASSERT_TRUE(LoadGltfFile("MyZone.glb", &model, &error)) << error;
  ASSERT_TRUE(ConvertGltfLevel(model, LevelImportOptions(), &imported, &error)) << error;
  const std::string level = "mods/MyZone/Data/Levels/TestZone/Act1.lmf";
  WriteTestFile(level, std::string());
  ASSERT_TRUE(WriteLevelImport(imported, level, &error)) << error;
  WriteTestFile("mods/MyZone/mod.ini", modIni);
  WriteTestFile("mods/modconfig.ini", modConfig);

  InitMods();
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  EXPECT_EQ(LevelModel.rows, 4) << "the game did not load the mod's level";
  EXPECT_EQ(LevelModel.layerCount, 2);
  ReleaseLevelModel(&LevelModel);
}
