// Rings, springs and the start as glTF empties: kelto-data export writes an
// act's layout as empties, import level reads them back into the layout
// beside the level, and check looks for ground under the layout's start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "Gltf.h"
#include "LevelPlacements.h"
#include "TestGltf.h"
#include "world/Object.h"
#include "world/Zone.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int RunTool(const std::string& arguments, std::string* out) {
  std::string command = "'" + GetBuildFolder() + "/kelto-data' " + arguments + " >tool.out 2>&1";
  int raw = std::system(command.c_str());
  *out = ReadText("tool.out");
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(GltfPlacements, ExportThenImportKeepsEveryPlacement) {
  DataFolder folder;
  WriteTestFile("in/Act2.lmf", GetLevelBytes(MakeFlatLevel(6, 6, -150, -150, 0)));
  LevelLayout* layout = new LevelLayout();
  SetBuiltInLayout(layout);
  layout->startX = 12.3456f;
  layout->startY = 1.5f;
  layout->startZ = -33.25f;
  layout->startYaw = 2.5f;
  layout->objectCount = 0;
  for (int i = 0; i < 40; i++) {
    float t = (float)i;
    layout->objects[layout->objectCount++] = {uint8_t(i % 5 == 0 ? OBJECT_SPRING : OBJECT_RING), -140.0f + 7.123f * t,
                                              5.0f + 0.37f * t, 120.5f - 6.789f * t};
  }
  ASSERT_TRUE(WriteLevelLayoutFile(layout, "in/Act2.ini"));

  std::string out;
  ASSERT_EQ(RunTool("export in/Act2.lmf scene.glb", &out), 0) << out;
  EXPECT_NE(out.find("placements from in/Act2.ini"), std::string::npos) << out;
  fs::create_directories("out");
  ASSERT_EQ(RunTool("import level scene.glb out/Act2.lmf", &out), 0) << out;
  EXPECT_NE(out.find("wrote out/Act2.ini"), std::string::npos) << out;

  LevelLayout* back = new LevelLayout();
  ASSERT_TRUE(ReadLevelLayoutFile(back, "out/Act2.ini"));
  EXPECT_NEAR(back->startX, layout->startX, 1e-4);
  EXPECT_NEAR(back->startY, layout->startY, 1e-4);
  EXPECT_NEAR(back->startZ, layout->startZ, 1e-4);
  EXPECT_NEAR(back->startYaw, layout->startYaw, 1e-4);
  ASSERT_EQ(back->objectCount, layout->objectCount);
  for (int i = 0; i < layout->objectCount; i++) {
    EXPECT_EQ(back->objects[i].kind, layout->objects[i].kind) << i;
    EXPECT_NEAR(back->objects[i].x, layout->objects[i].x, 1e-4) << i;
    EXPECT_NEAR(back->objects[i].y, layout->objects[i].y, 1e-4) << i;
    EXPECT_NEAR(back->objects[i].z, layout->objects[i].z, 1e-4) << i;
  }
  delete layout;
  delete back;
}

// Empties under turned and moved parents land where Blender shows them; a
// mesh named like a ring is level geometry, not a ring.
TEST(GltfPlacements, EmptiesTakeTheirWorldPlaceInTheGamesAxes) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  model.defaultScene = 0;
  // A parent moved to glTF (10, 0, -20) and turned a quarter about y.
  const double quarter[4] = {0, std::sin(M_PI / 4), 0, std::cos(M_PI / 4)};
  int parent = AddTestGltfNode(&model, "Group", -1, {10, 0, -20}, {quarter[0], quarter[1], quarter[2], quarter[3]}, {});
  model.scenes[0].nodes.push_back(parent);
  int ring = AddTestGltfNode(&model, "Ring.001", -1, {0, 5, -4}, {}, {});
  int start = AddTestGltfNode(&model, "Start", -1, {1, 0, 0}, {}, {});
  model.nodes[parent].children = {ring, start};
  std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 0, 1};
  int mesh = AddTestGltfMesh(&model, square, {}, {}, {0, 2, 1}, -1);
  model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "Ring", mesh, {}, {}, {}));
  model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "spring", -1, {-3, 1.5, 4}, {}, {}));
  model.scenes[0].nodes.push_back(AddTestGltfNode(&model, "Camera helper", -1, {9, 9, 9}, {}, {}));

  LevelLayout* layout = new LevelLayout();
  SetBuiltInLayout(layout);
  bool found = false;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(CollectLevelPlacements(model, layout, &found, &notes, &error)) << error;
  EXPECT_TRUE(found);
  ASSERT_EQ(layout->objectCount, 2);
  // The quarter turn about y takes local (0, 5, -4) to (-4, 5, 0); moved by the parent: glTF (6, 5, -20).
  EXPECT_EQ(layout->objects[0].kind, OBJECT_RING);
  EXPECT_NEAR(layout->objects[0].x, 6.0f, 1e-5);
  EXPECT_NEAR(layout->objects[0].y, 5.0f, 1e-5);
  EXPECT_NEAR(layout->objects[0].z, 20.0f, 1e-5);
  EXPECT_EQ(layout->objects[1].kind, OBJECT_SPRING);
  EXPECT_NEAR(layout->objects[1].z, -4.0f, 1e-5);
  // Local (1, 0, 0) turns to (0, 0, -1): glTF (10, 0, -21), the game's z 21.
  EXPECT_NEAR(layout->startX, 10.0f, 1e-5);
  EXPECT_NEAR(layout->startZ, 21.0f, 1e-5);
  // Turned a quarter to the left seen from above, the start faces -x: yaw pi/2.
  EXPECT_NEAR(layout->startYaw, M_PI / 2, 1e-5);
  EXPECT_EQ(layout->cameraZ, -32.0f) << "the camera is not placed by empties";
  delete layout;
}

TEST(GltfPlacements, CheckLooksUnderTheLayoutsStart) {
  DataFolder folder;
  // Ground only over x and z from 200 to 300: nothing under the origin.
  LevelSource level = MakeFlatLevel(2, 2, 200, 200, 0);
  WriteTestFile("zone/Act1.lmf", GetLevelBytes(level));
  std::string out;
  EXPECT_NE(RunTool("check zone/Act1.lmf", &out), 0);
  EXPECT_NE(out.find("the start point (x 0, z 0) lies outside"), std::string::npos) << out;
  WriteTestFile("zone/Act1.ini", std::string("[Start]\nX = 250\nY = 0\nZ = 260\n"));
  EXPECT_EQ(RunTool("check zone/Act1.lmf", &out), 0) << out;
  WriteTestFile("zone/Act1.ini", std::string("[Start]\nX = 250\nY = -20\nZ = 260\n"));
  EXPECT_NE(RunTool("check zone/Act1.lmf", &out), 0);
  EXPECT_NE(out.find("no ground under the start point (x 250, z 260)"), std::string::npos) << out;
}

}  // namespace
