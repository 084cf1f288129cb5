/*
 * Checks that models survive writing and reading and that damaged ones are refused. WriteModel
 * supplies valid bytes, which go back through ReadModel directly or through LoadModel by way of a
 * file, whole, cut short or patched. The layout is a 16-bit vertex count, 32 bytes per vertex, a
 * 16-bit index count and 2 bytes per index. A refused load must leave zero counts and null
 * pointers, and a loaded model is handed to ReleaseModel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "mods/ModAPI.h"

namespace {

VertexNormal TRIANGLE[3] = {
    {0.0f, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {10.5f, -1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, -7.25f, 0.0f, 0.0f, -1.0f, 0.5f, 1.0f},
};
// Out of ascending order on purpose, so indices that were renumbered or sorted on the way would
// show.
uint16_t TRIANGLE_INDICES[3] = {0, 2, 1};

// The record only borrows the static arrays, so it must not be passed to ReleaseModel.
TMF TriangleModel() { return TMF{TRIANGLE, 3, TRIANGLE_INDICES, 3}; }

std::vector<uint8_t> ModelBytes(const TMF& model) {
  std::vector<uint8_t> bytes;
  WriteModel(&bytes, &model);
  return bytes;
}

// Checks the pointers as well as the counts, since a stale pointer beside a zero count could still
// be released later.
void ExpectEmpty(const TMF& model) {
  EXPECT_EQ(model.vertexCount, 0);
  EXPECT_EQ(model.indexCount, 0);
  EXPECT_EQ(model.vertices, nullptr);
  EXPECT_EQ(model.indices, nullptr);
}

}  // namespace

TEST(Model, EmptyModelIsFourBytesAndRoundTrips) {
  DataFolder folder;
  TMF empty{nullptr, 0, nullptr, 0};
  ASSERT_TRUE(WriteModelFile(&empty, "empty.tmf"));
  // Just the two 16-bit counts, both zero.
  EXPECT_EQ(std::filesystem::file_size("empty.tmf"), 4u);
  TMF model;
  LoadModel(&model, "empty.tmf");
  EXPECT_EQ(model.vertexCount, 0);
  EXPECT_EQ(model.indexCount, 0);
  ReleaseModel(&model);
}

TEST(Model, OneTriangleRoundTrips) {
  DataFolder folder;
  TMF triangle = TriangleModel();
  std::filesystem::create_directory("Data");
  ASSERT_TRUE(WriteModelFile(&triangle, "Data/tri.tmf"));
  // 2 + 3 * 32 + 2 + 3 * 2 = 106, so there is no padding between the parts.
  EXPECT_EQ(std::filesystem::file_size("Data/tri.tmf"), 106u);
  TMF model;
  LoadModel(&model, "Data/tri.tmf");
  ASSERT_EQ(model.vertexCount, 3);
  ASSERT_EQ(model.indexCount, 3);
  EXPECT_EQ(std::memcmp(model.vertices, TRIANGLE, sizeof TRIANGLE), 0);
  EXPECT_EQ(std::memcmp(model.indices, TRIANGLE_INDICES, sizeof TRIANGLE_INDICES), 0);
  // Written back, the loaded model gives the same bytes.
  EXPECT_EQ(ModelBytes(model), ModelBytes(triangle));
  ReleaseModel(&model);
}

TEST(Model, TwoLoadsAreIndependentCopies) {
  std::vector<uint8_t> bytes = ModelBytes(TriangleModel());
  TMF a, b;
  ASSERT_TRUE(ReadModel(&a, bytes.data(), bytes.size()));
  ASSERT_TRUE(ReadModel(&b, bytes.data(), bytes.size()));
  // Changing one model must not show in the other, which proves that both own their arrays.
  a.vertices[0].x = 99.0f;
  a.indices[0] = 2;
  EXPECT_EQ(b.vertices[0].x, 0.0f);
  EXPECT_EQ(b.indices[0], 0);
  ReleaseModel(&a);
  ReleaseModel(&b);
}

TEST(Model, MissingFileAndOverlongPathLeaveTheModelEmpty) {
  DataFolder folder;
  TMF model;
  // Fills the record with junk, so a load that gives up early without clearing it would be caught.
  std::memset(&model, 0xAB, sizeof model);
  LoadModel(&model, "Data/none.tmf");
  ExpectEmpty(model);
  // 5 + 260 + 4 = 269 characters, too long for the loader to accept.
  std::string longPath = "Data/" + std::string(260, 'm') + ".tmf";
  LoadModel(&model, longPath.c_str());
  ExpectEmpty(model);
}

TEST(Model, LoadFollowsTheModRedirection) {
  DataFolder folder;
  TMF empty{nullptr, 0, nullptr, 0};
  TMF triangle = TriangleModel();
  std::filesystem::create_directories("Data/Characters");
  std::filesystem::create_directories("mods/M/Data/Characters");
  // The game's own file holds no indices and the mod's holds 3, so the count alone tells which one
  // was opened. The table key has to be lower-case to match.
  ASSERT_TRUE(WriteModelFile(&empty, "Data/Characters/Ball.tmf"));
  ASSERT_TRUE(WriteModelFile(&triangle, "mods/M/Data/Characters/Ball.tmf"));
  ModInfo mod;
  mod.active = true;
  mod.fileMap["data/characters/ball.tmf"] = folder.Path() + "/mods/M/Data/Characters/Ball.tmf";
  modList.push_back(mod);
  TMF model;
  LoadModel(&model, "Data/Characters/Ball.tmf");
  EXPECT_EQ(model.indexCount, 3);
  ReleaseModel(&model);
}

// Covers lengths 0 to 105. At 105 only the last byte of the last index is missing, and still
// nothing may be kept.
TEST(Model, EveryTruncationIsRefusedWhole) {
  TMF triangle = TriangleModel();
  std::vector<uint8_t> bytes = ModelBytes(triangle);
  for (size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly that many bytes, so the sanitizer sees any overread.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    TMF model;
    EXPECT_FALSE(ReadModel(&model, cut.empty() ? nullptr : cut.data(), cut.size())) << length;
    ExpectEmpty(model);
  }
}

TEST(Model, CorruptFilesAreRefusedWhole) {
  // Two triangles over four vertices, then patched.
  VertexNormal quad[4] = {};
  uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
  TMF source{quad, 4, quadIndices, 6};
  std::vector<uint8_t> valid = ModelBytes(source);
  // 130, where the index count starts. The file is 130 + 2 + 6 * 2 = 144 bytes: 5 vertices would
  // need 162, and 9 indices need 18 bytes where 12 remain. A count of 5 does fit, so it needs the
  // multiple-of-3 rule. The last index sits at 142; patched to 4 it is one past the highest
  // vertex, 3.
  const size_t indexCountAt = 2 + 4 * 32;
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> patch;
  } cases[] = {
      {"vertex count past the end", 0, {5, 0}},
      {"vertex count 65535", 0, {0xFF, 0xFF}},
      {"index count past the end", indexCountAt, {9, 0}},
      {"index count 65535", indexCountAt, {0xFF, 0xFF}},
      {"index count not a multiple of 3", indexCountAt, {5, 0}},
      {"index equal to the vertex count", indexCountAt + 2 + 5 * 2, {4, 0}},
      {"index far past the vertices", indexCountAt + 2, {0xFF, 0xFF}},
  };
  TMF model;
  // Shows that the unpatched bytes are accepted, so the refusals below come from the patches.
  ASSERT_TRUE(ReadModel(&model, valid.data(), valid.size()));
  ReleaseModel(&model);
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = valid;
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + c.offset);
    EXPECT_FALSE(ReadModel(&model, bytes.data(), bytes.size())) << c.what;
    ExpectEmpty(model);
  }
  // No vertices but an index: every index is out of range.
  const uint8_t lonely[] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  // The 10 bytes match their counts exactly, so only the range check can refuse them: index 0 is
  // not below a vertex count of 0.
  EXPECT_FALSE(ReadModel(&model, lonely, sizeof lonely));
  ExpectEmpty(model);
}

TEST(Model, CorruptFileOnDiskLeavesAPreviouslyFilledRecordEmpty) {
  DataFolder folder;
  std::vector<uint8_t> bytes = ModelBytes(TriangleModel());
  // Leaves 105 of 106 bytes, so the refusal is also checked through a file and LoadModel.
  bytes.pop_back();
  WriteTestFile("Data/cut.tmf", bytes);
  TMF model;
  LoadModel(&model, "Data/cut.tmf");
  ExpectEmpty(model);
}
