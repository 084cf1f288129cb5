/*
 * Builds small levels in memory, writes them out as bytes or as a file, and checks what the game's
 * level reader makes of them. A successful read fills an LMF with meshes per layer, row and
 * column, and sets the global LCollision to a grid of collision models per row and column, which
 * the tests probe with vertical rays. ReleaseLevelModel clears that global again, so a test that
 * loads a level releases it before the next one starts. The later tests damage the input and
 * expect a refusal that leaves an empty level behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/Writer.h"

namespace {

// The texture coordinates follow from the position, so vertices at different places in x or z also
// differ in u or v. The normal points straight up unless a test needs another.
VertexNormal Vertex(float x, float y, float z, float nx = 0.0f, float ny = 1.0f, float nz = 0.0f) {
  return VertexNormal{x, y, z, nx, ny, nz, x * 0.1f, z * 0.1f};
}

// A flat triangle at height y covering x and z from lo to lo + 10.
LevelMeshSource FlatTriangle(float lo, float y) {
  LevelMeshSource block;
  // Both axes start at lo, so the triangles lie along the diagonal x = z. A point is inside while
  // its distances from lo in x and z add up to less than 10: (lo + 1, lo + 1) is hit, (lo + 9, lo
  // + 9) is missed.
  block.vertices = {Vertex(lo, y, lo), Vertex(lo + 10, y, lo), Vertex(lo, y, lo + 10)};
  block.indices = {0, 1, 2};
  return block;
}

// The smallest level with geometry. The origin, spare value and texture number are non-zero and
// differ from one another, so a field that is lost or swapped on the way shows.
LevelSource OneCellLevel() {
  LevelSource level;
  level.layerCount = 1;
  level.columns = 1;
  level.rows = 1;
  level.originX = -25.0f;
  level.originZ = 100.0f;
  level.spare = 7;
  level.layerTexture[0] = 3;
  level.blocks = {FlatTriangle(0.0f, 2.0f)};
  return level;
}

// Two rows, two columns, two layers: each block a distinct triangle.
LevelSource SmallLevel() {
  LevelSource level;
  level.layerCount = 2;
  level.columns = 2;
  level.rows = 2;
  level.layerTexture[0] = 0;
  level.layerTexture[1] = 5;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      // The pushing order is the file's block order: layer fastest, then column, then row. Row 1,
      // column 0, layer 1 becomes block 5, with lo = 20 and height 11. The column and layer set
      // the place, while the row shows in the height alone.
      for (int l = 0; l < 2; ++l) level.blocks.push_back(FlatTriangle(50.0f * c + 20.0f * l, 10.0f * r + l));
    }
  }
  return level;
}

// Levels that are meant to be refused are also written this way, so it is the reader that has to
// turn them down.
std::vector<uint8_t> LevelBytes(const LevelSource& level) {
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &level);
  return bytes;
}

// What a refused or missing level must look like: no cells and all counts zero, so loops over
// rows, columns or layers do nothing.
void ExpectEmptyLevel(const LMF& level) {
  EXPECT_EQ(level.rows, 0);
  EXPECT_EQ(level.columns, 0);
  EXPECT_EQ(level.layerCount, 0);
  EXPECT_EQ(level.cells, nullptr);
}

// Casts a ray straight down from high above (x, z); true on a hit, with its height.
bool HitFromAbove(CollisionModel3D* model, float x, float z, float* height = nullptr) {
  const float origin[3] = {x, 1000.0f, z};
  const float down[3] = {0.0f, -1.0f, 0.0f};
  // The ray starts at y = 1000 and is 2000 long, so it reaches down to y = -1000, well past the
  // heights used here. The collision point is asked for only after a hit.
  if (!model->rayCollision(origin, down, true, 0.0f, 2000.0f)) return false;
  float point[3];
  model->getCollisionPoint(point);
  if (height) *height = point[1];
  return true;
}

}  // namespace

TEST(LevelModel, OneCellLevelRoundTrips) {
  DataFolder folder;
  LevelSource source = OneCellLevel();
  std::filesystem::create_directories("Data/Levels/TestZone");
  ASSERT_TRUE(WriteLevelModelFile(&source, "Data/Levels/TestZone/Act1.lmf"));
  // 14 bytes of header, 1 for the layer texture, then the block: 2 for the vertex count, 3 x 32
  // for the vertices, 2 for the index count and 3 x 2 for the indices. That makes 15 + 106 = 121.
  EXPECT_EQ(std::filesystem::file_size("Data/Levels/TestZone/Act1.lmf"), 121u);

  LMF level;
  LoadLevelModel(&level, "Data/Levels/TestZone/Act1.lmf");
  ASSERT_EQ(level.rows, 1);
  ASSERT_EQ(level.columns, 1);
  ASSERT_EQ(level.layerCount, 1);
  EXPECT_EQ(level.originX, -25.0f);
  EXPECT_EQ(level.originZ, 100.0f);
  EXPECT_EQ(level.spare, 7);
  EXPECT_EQ(level.layerTexture[0], 3);
  // Entries beyond the layer count read as zero.
  EXPECT_EQ(level.layerTexture[1], 0);
  // Cells are indexed by layer, row and column, in that order, unlike the file's order of row,
  // column and layer.
  const LCellMesh& mesh = level.cells[0][0][0];
  ASSERT_EQ(mesh.vertexCount, 3);
  ASSERT_EQ(mesh.indexCount, 3);
  for (int i = 0; i < 3; ++i) {
    const VertexNormal& in = source.blocks[0].vertices[i];
    // The loaded vertex has a colour in place of the normal. Position and texture coordinates must
    // come through exactly, so they are compared without a tolerance.
    const VertexColour& out = mesh.vertices[i];
    EXPECT_EQ(out.x, in.x);
    EXPECT_EQ(out.y, in.y);
    EXPECT_EQ(out.z, in.z);
    EXPECT_EQ(out.u, in.u);
    EXPECT_EQ(out.v, in.v);
    EXPECT_EQ(out.unused0, 0u);
    EXPECT_EQ(out.unused1, 0u);
    EXPECT_EQ(mesh.indices[i], source.blocks[0].indices[i]);
  }

  // The cell's collision model holds exactly that triangle.
  ASSERT_NE(LCollision, nullptr);
  CollisionModel3D* cell = LCollision[0][0];
  float height = 0.0f;
  ASSERT_TRUE(HitFromAbove(cell, 2.0f, 2.0f, &height));
  EXPECT_FLOAT_EQ(height, 2.0f);
  float triangle[9], unused[9];
  // Returns the triangle of the last hit, so it must come before another ray is cast at this
  // model. The corners equal the source vertices, which shows that the level's origin of (-25,
  // 100) is not added to them.
  ASSERT_TRUE(cell->getCollidingTriangles(triangle, unused));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(triangle[3 * i + 0], source.blocks[0].vertices[i].x);
    EXPECT_EQ(triangle[3 * i + 1], source.blocks[0].vertices[i].y);
    EXPECT_EQ(triangle[3 * i + 2], source.blocks[0].vertices[i].z);
  }
  EXPECT_FALSE(HitFromAbove(cell, 9.0f, 9.0f));  // beside the triangle
  ReleaseLevelModel(&level);
  EXPECT_EQ(LCollision, nullptr);
}

TEST(LevelModel, BlocksFillCellsInRowColumnLayerOrder) {
  LevelSource source = SmallLevel();
  std::vector<uint8_t> bytes = LevelBytes(source);
  LMF level;
  ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
  EXPECT_EQ(level.layerTexture[1], 5);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      for (int l = 0; l < 2; ++l) {
        // The expected block is looked up by index while the loaded mesh is found by its place in
        // the grid, so a swapped row, column or layer shows up as a wrong x or y.
        const LevelMeshSource& block = source.blocks[GetLevelBlockIndex(&source, r, c, l)];
        EXPECT_EQ(level.cells[l][r][c].vertices[0].x, block.vertices[0].x) << r << c << l;
        EXPECT_EQ(level.cells[l][r][c].vertices[0].y, block.vertices[0].y) << r << c << l;
      }
      // Both layers of a cell share its one collision model, which holds
      // nothing of the neighbouring cells.
      float height = 0.0f;
      // One unit inside the layer 0 triangle; the ray at + 21 below does the same for layer 1,
      // which starts 20 further on. z uses the column too, because the triangles lie on the
      // diagonal.
      ASSERT_TRUE(HitFromAbove(LCollision[r][c], 50.0f * c + 1.0f, 50.0f * c + 1.0f, &height));
      EXPECT_FLOAT_EQ(height, 10.0f * r);
      ASSERT_TRUE(HitFromAbove(LCollision[r][c], 50.0f * c + 21.0f, 50.0f * c + 21.0f, &height));
      EXPECT_FLOAT_EQ(height, 10.0f * r + 1.0f);
      // The other column's triangle lies here, so a hit would mean that its geometry had leaked
      // into this cell.
      EXPECT_FALSE(HitFromAbove(LCollision[r][c], 50.0f * (1 - c) + 1.0f, 50.0f * (1 - c) + 1.0f));
    }
  }
  ReleaseLevelModel(&level);
}

// Each mesh knows the box around its vertices and whether they are all
// finite; an empty block has a box of zeros. The level's drawing culls by it.
TEST(LevelModel, MeshesKnowTheirBoxAndFiniteness) {
  LevelSource source = SmallLevel();
  // Stretches the box to x = -3 and y = 40, which the three indexed corners do not reach. Its z =
  // 7 lies within their range and changes nothing.
  source.blocks[0].vertices.push_back(Vertex(-3.0f, 40.0f, 7.0f));  // unindexed, still inside the box
  source.blocks[1].vertices[2].z = INFINITY;
  source.blocks[2].vertices[1].y = NAN;
  source.blocks[3] = LevelMeshSource{};
  std::vector<uint8_t> bytes = LevelBytes(source);
  LMF level;
  ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
  const LCellMesh* meshes[4];
  for (int b = 0; b < 4; ++b) {
    // Undoes the block order for two columns and two layers: b = 3 gives row 0, column 1, layer 1.
    // The four blocks used here are all in row 0.
    int r = b / 4, c = b / 2 % 2, l = b % 2;
    ASSERT_EQ(GetLevelBlockIndex(&source, r, c, l), (size_t)b);
    meshes[b] = &level.cells[l][r][c];
  }
  const float lo[3] = {-3.0f, 0.0f, 0.0f}, hi[3] = {10.0f, 40.0f, 10.0f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(meshes[0]->lo[k], lo[k]) << k;
    EXPECT_EQ(meshes[0]->hi[k], hi[k]) << k;
    EXPECT_EQ(meshes[3]->lo[k], 0.0f) << k;
    EXPECT_EQ(meshes[3]->hi[k], 0.0f) << k;
  }
  EXPECT_TRUE(meshes[0]->finite);
  EXPECT_FALSE(meshes[1]->finite);
  EXPECT_FALSE(meshes[2]->finite);
  EXPECT_TRUE(meshes[3]->finite);
  ReleaseLevelModel(&level);
}

// The expected shades fit 0.625 + 0.375 * ny, from 0.25 facing down to 1 facing up. Each colour
// byte is the shade times 255, rounded down: 0.25 gives 63.75 and so 0x3F, 0.625 gives 159.375 and
// so 0x9F. The top byte stays 0xFF.
TEST(LevelModel, BrightnessIsBakedFromTheNormal) {
  struct Case {
    float ny;
    uint32_t colour;
    float shade;
  } cases[] = {
      {1.0f, 0xFFFFFFFFu, 1.0f},
      {-1.0f, 0xFF3F3F3Fu, 0.25f},
      {0.0f, 0xFF9F9F9Fu, 0.625f},
  };
  LevelSource source = OneCellLevel();
  source.blocks[0].vertices.clear();
  // A vertex with ny = 0 gets nx = 1, which keeps its normal at length 1. There must be three
  // vertices because the block's indices 0, 1 and 2 are kept.
  for (const Case& c : cases) source.blocks[0].vertices.push_back(Vertex(0, 0, 0, c.ny == 0.0f ? 1.0f : 0.0f, c.ny));
  std::vector<uint8_t> bytes = LevelBytes(source);
  LMF level;
  ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
  const LCellMesh& mesh = level.cells[0][0][0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh.vertices[i].colour, cases[i].colour) << std::hex << mesh.vertices[i].colour;
    EXPECT_FLOAT_EQ(mesh.shade[i], cases[i].shade);
  }
  ReleaseLevelModel(&level);
}

TEST(LevelModel, NoLayersStillGivesEveryCellAnEmptyCollisionModel) {
  LevelSource source;
  source.columns = 3;
  source.rows = 2;
  std::vector<uint8_t> bytes = LevelBytes(source);
  EXPECT_EQ(bytes.size(), 14u);
  LMF level;
  ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
  EXPECT_EQ(level.rows, 2);
  EXPECT_EQ(level.columns, 3);
  EXPECT_EQ(level.layerCount, 0);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Even a cell without geometry has a model, so a ray cast at it gives a miss instead of
      // meeting a null pointer.
      ASSERT_NE(LCollision[r][c], nullptr);
      EXPECT_FALSE(HitFromAbove(LCollision[r][c], 50.0f * c + 5.0f, 50.0f * r + 5.0f));
    }
  }
  ReleaseLevelModel(&level);
}

TEST(LevelModel, EmptyGridReadsNoBlocks) {
  for (auto [rows, columns] : {std::pair<int, int>{0, 4}, {4, 0}, {0, 0}}) {
    LevelSource source;
    source.layerCount = 2;
    source.rows = static_cast<uint16_t>(rows);
    source.columns = static_cast<uint16_t>(columns);
    std::vector<uint8_t> bytes = LevelBytes(source);
    EXPECT_EQ(bytes.size(), 16u);  // header and layer textures only
    LMF level;
    ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
    // The non-zero count is kept as the file gives it, even though the grid has no cells.
    EXPECT_EQ(level.rows, rows);
    EXPECT_EQ(level.columns, columns);
    ReleaseLevelModel(&level);
  }
}

TEST(LevelModel, MissingFileLeavesAnEmptyLevel) {
  DataFolder folder;
  LMF level;
  // Filled with junk first, so the zeros checked below must have been written by the loader.
  std::memset(&level, 0x5A, sizeof level);
  LoadLevelModel(&level, "Data/Levels/TestZone/Act1.lmf");
  ExpectEmptyLevel(level);
  EXPECT_EQ(LCollision, nullptr);
}

TEST(LevelModel, EveryTruncationIsRefusedWhole) {
  std::vector<uint8_t> bytes = LevelBytes(SmallLevel());
  // The lengths stop one short of the complete file. Some cuts fall exactly between blocks, such
  // as 122 bytes (16 + 106), which leaves one whole block; the grid calls for eight, so that must
  // be refused as well. Length 0 covers an empty buffer.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    LMF level;
    EXPECT_FALSE(ReadLevelModel(&level, cut.data(), cut.size())) << length;
    ExpectEmptyLevel(level);
    ASSERT_EQ(LCollision, nullptr) << length;
  }
}

TEST(LevelModel, CorruptFilesAreRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(LevelSource*)> change;
  } cases[] = {
      {"eleven layers", [](LevelSource* s) { s->layerCount = 11; }},
      {"layer texture 10", [](LevelSource* s) { s->layerTexture[1] = 10; }},
      {"layer texture 255", [](LevelSource* s) { s->layerTexture[0] = 255; }},
      {"index equal to the vertex count", [](LevelSource* s) { s->blocks[5].indices[2] = 3; }},
      {"index count not a multiple of 3", [](LevelSource* s) { s->blocks[7].indices.push_back(0); }},
      {"grid too large to hold",
       [](LevelSource* s) {
         // Without layers the grid needs no blocks, so the refusal has to come from its size and
         // not from missing data. 65,535 x 65,535 is 4,294,836,225, more than a signed 32-bit
         // integer holds.
         s->layerCount = 0;
         s->rows = 65535;
         s->columns = 65535;
       }},
      {"one row past the cell limit",
       [](LevelSource* s) {
         s->layerCount = 0;
         // 257 x 256 is 65,792, just over the limit of 65,536 that the last test loads in full.
         s->rows = 257;
         s->columns = 256;
       }},
  };
  for (const Case& c : cases) {
    LevelSource source = SmallLevel();
    c.change(&source);
    std::vector<uint8_t> bytes = LevelBytes(source);
    LMF level;
    EXPECT_FALSE(ReadLevelModel(&level, bytes.data(), bytes.size())) << c.what;
    ExpectEmptyLevel(level);
  }

  // Counts patched to run past the end of the file.
  std::vector<uint8_t> valid = LevelBytes(SmallLevel());
  const size_t firstBlock = 14 + 2;
  // Past the first block's vertex count and its three vertices of 32 bytes: 16 + 2 + 96 = 114.
  const size_t firstIndexCount = firstBlock + 2 + 3 * 32;
  // 0xFFFF and 0xFFF0 are both multiples of 3, so as index counts they pass that rule and must
  // fail on the length. A vertex count of 4 instead of 3 shifts everything after it by 32 bytes.
  for (auto [offset, value] : {std::pair<size_t, uint16_t>{3, 3},  // a third row of blocks that is not there
                               {1, 0xFFFF},
                               {firstBlock, 0xFFFF},
                               {firstBlock, 4},
                               {firstIndexCount, 0xFFFF},
                               {firstIndexCount, 0xFFF0}}) {
    std::vector<uint8_t> bytes = valid;
    // The file's 16-bit numbers are stored low byte first.
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    LMF level;
    EXPECT_FALSE(ReadLevelModel(&level, bytes.data(), bytes.size())) << offset << " " << value;
    ExpectEmptyLevel(level);
  }
}

TEST(LevelModel, GridAtTheCellLimitLoads) {
  LevelSource source;
  source.rows = 256;
  source.columns = 256;
  ASSERT_EQ(source.rows * source.columns, LEVEL_CELL_LIMIT);
  std::vector<uint8_t> bytes = LevelBytes(source);
  LMF level;
  ASSERT_TRUE(ReadLevelModel(&level, bytes.data(), bytes.size()));
  // The last cell of the grid, which exists only if the full 256 x 256 was built.
  EXPECT_NE(LCollision[255][255], nullptr);
  ReleaseLevelModel(&level);
}
