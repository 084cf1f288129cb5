// Checks on the baked default data that the world is made of: the level,
// its sky and textures, and the object models. They read the set that the
// build baked into its run folder ($KELTO_BINARY_DIR/game/Data).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "coldet/ColDet.h"
#include "core/KeltoEngine.h"
#include "world/Object.h"

namespace fs = std::filesystem;

namespace {

std::string BakedPath(const std::string& name) { return GetBuildFolder() + "/game/Data/" + name; }

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec PositionOf(const VertexNormal& v) { return {v.x, v.y, v.z}; }
Vec NormalOf(const VertexNormal& v) { return {v.nx, v.ny, v.nz}; }

// The face normal as the game computes it from the stored order; the render
// device culls counter-clockwise faces, which leaves this normal pointing at
// the viewer of every drawn face.
Vec FaceCross(const VertexNormal& a, const VertexNormal& b, const VertexNormal& c) {
  return Cross(Sub(PositionOf(b), PositionOf(a)), Sub(PositionOf(c), PositionOf(a)));
}

// ---- The level, read block by block through the project's byte cursor -------

struct LevelBlock {
  std::vector<VertexNormal> vertices;
  std::vector<uint16_t> indices;
};

struct BakedLevel {
  uint8_t layerCount = 0;
  uint8_t layerTexture[16] = {};
  uint16_t columns = 0, rows = 0;
  float originX = 0, originZ = 0;
  std::vector<LevelBlock> blocks;  // (row * columns + column) * layerCount + layer
  const LevelBlock& Block(int row, int column, int layer) const {
    return blocks[((size_t)row * columns + column) * layerCount + layer];
  }
};

// Reads every block with its counts and indices checked, so that a fault
// shows as a failed expectation rather than a read out of bounds.
bool ReadBakedLevel(const std::vector<uint8_t>& bytes, BakedLevel* level) {
  ByteCursor cursor;
  InitCursor(&cursor, bytes.data(), bytes.size());
  uint8_t spare;
  ReadU8(&cursor, &level->layerCount);
  ReadU16(&cursor, &level->columns);
  ReadU16(&cursor, &level->rows);
  ReadFloat(&cursor, &level->originX);
  ReadFloat(&cursor, &level->originZ);
  ReadU8(&cursor, &spare);
  if (cursor.failed || level->layerCount > 10) return false;
  for (int l = 0; l < level->layerCount; l++) ReadU8(&cursor, &level->layerTexture[l]);
  size_t count = (size_t)level->rows * level->columns * level->layerCount;
  level->blocks.resize(count);
  for (LevelBlock& block : level->blocks) {
    uint16_t vertexCount = 0, indexCount = 0;
    if (!ReadU16(&cursor, &vertexCount) || !CheckCursorRemaining(&cursor, 32u * vertexCount)) return false;
    block.vertices.resize(vertexCount);
    if (vertexCount && !ReadBytes(&cursor, block.vertices.data(), 32u * vertexCount)) return false;
    if (!ReadU16(&cursor, &indexCount) || !CheckCursorRemaining(&cursor, 2u * indexCount)) return false;
    block.indices.resize(indexCount);
    for (uint16_t& index : block.indices) ReadU16(&cursor, &index);
  }
  return !cursor.failed && GetCursorRemaining(&cursor) == 0;
}

class BakedLevelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<uint8_t> bytes = ReadWholeFile(BakedPath("Levels/TestZone/Act1.lmf"));
    level_ = new BakedLevel;
    readOk_ = !bytes.empty() && ReadBakedLevel(bytes, level_);
  }
  static void TearDownTestSuite() {
    delete level_;
    level_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(readOk_) << "the baked level is missing or malformed"; }

  static BakedLevel* level_;
  static bool readOk_;
};

BakedLevel* BakedLevelTest::level_ = nullptr;
bool BakedLevelTest::readOk_ = false;

// The game's own loader reads the baked level and builds the collision grid
// LCollision that the floor test and the shadows query.
struct LoadedLevel {
  LMF level{};
  bool ok = false;
  LoadedLevel() {
    std::vector<uint8_t> bytes = ReadWholeFile(BakedPath("Levels/TestZone/Act1.lmf"));
    ok = !bytes.empty() && ReadLevelModel(&level, bytes.data(), bytes.size());
  }
  ~LoadedLevel() { ReleaseLevelModel(&level); }
};

// A vertical ray at (x, z) through the collision models of the cells whose
// closed squares hold the point (one, two or four of them), keeping the hit
// nearest its start.
bool CastVertical(const LMF& level, float x, float z, float startY, float direction, float length, float* hitY) {
  float cx = (x - level.originX) / 50.0f, cz = (z - level.originZ) / 50.0f;
  bool hit = false;
  float best = 0;
  for (int r = (int)std::floor(cz) - 1; r <= (int)std::floor(cz); r++) {
    for (int c = (int)std::floor(cx) - 1; c <= (int)std::floor(cx); c++) {
      if (r < 0 || c < 0 || r >= level.rows || c >= level.columns) continue;
      if (cx < c || cx > c + 1 || cz < r || cz > r + 1) continue;
      float origin[3] = {x, startY, z}, dir[3] = {0, direction, 0}, point[3];
      if (!LCollision[r][c]->rayCollision(origin, dir, true, 0.0f, length)) continue;
      LCollision[r][c]->getCollisionPoint(point, true);
      float distance = std::fabs(point[1] - startY);
      if (!hit || distance < best) best = distance, *hitY = point[1];
      hit = true;
    }
  }
  return hit;
}

}  // namespace

TEST_F(BakedLevelTest, GridIsLargeAndUsesAllSixTexturesAsLayers) {
  const BakedLevel& level = *level_;
  EXPECT_GE(level.columns, 40);
  EXPECT_GE(level.rows, 40);
  ASSERT_EQ(level.layerCount, 6);
  std::vector<int> trianglesPerTexture(10, 0);
  for (int r = 0; r < level.rows; r++)
    for (int c = 0; c < level.columns; c++)
      for (int l = 0; l < level.layerCount; l++) {
        ASSERT_LT(level.layerTexture[l], 6);
        trianglesPerTexture[level.layerTexture[l]] += (int)level.Block(r, c, l).indices.size() / 3;
      }
  for (int texture = 0; texture < 6; texture++)
    EXPECT_GT(trianglesPerTexture[texture], 50) << "texture Lev0" << texture + 1 << ".png is barely used";
  // The origin sits inside the grid, with room around it.
  EXPECT_LT(level.originX, -500.0f);
  EXPECT_LT(level.originZ, -500.0f);
  EXPECT_GT(level.originX + 50.0f * level.columns, 500.0f);
  EXPECT_GT(level.originZ + 50.0f * level.rows, 500.0f);
}

TEST_F(BakedLevelTest, EveryIndexIsInRangeAndEveryTriangleLiesInItsCell) {
  const BakedLevel& level = *level_;
  const float SLACK = 1e-3f;
  for (int r = 0; r < level.rows; r++) {
    for (int c = 0; c < level.columns; c++) {
      float x0 = level.originX + 50.0f * c, z0 = level.originZ + 50.0f * r;
      for (int l = 0; l < level.layerCount; l++) {
        const LevelBlock& block = level.Block(r, c, l);
        ASSERT_EQ(block.indices.size() % 3, 0u);
        for (uint16_t index : block.indices) ASSERT_LT(index, block.vertices.size()) << "cell " << r << "," << c;
        for (uint16_t index : block.indices) {
          const VertexNormal& v = block.vertices[index];
          ASSERT_TRUE(v.x >= x0 - SLACK && v.x <= x0 + 50.0f + SLACK && v.z >= z0 - SLACK && v.z <= z0 + 50.0f + SLACK)
              << "vertex (" << v.x << ", " << v.z << ") outside cell row " << r << " column " << c;
        }
      }
    }
  }
}

// Normals bake the level's brightness, so each must be a unit vector close to
// the face it shades; and the face, culled by its winding, must show the side
// its normals point to (the top of the ground, the outside of a platform).
TEST_F(BakedLevelTest, VertexNormalsMatchTheirFacesAndFacesShowTheirTop) {
  const BakedLevel& level = *level_;
  int downward = 0, total = 0;
  for (const LevelBlock& block : level.blocks) {
    for (size_t i = 0; i + 2 < block.indices.size(); i += 3) {
      const VertexNormal* v[3] = {&block.vertices[block.indices[i]], &block.vertices[block.indices[i + 1]],
                                  &block.vertices[block.indices[i + 2]]};
      Vec face = FaceCross(*v[0], *v[1], *v[2]);
      double area = Length(face);
      ASSERT_GT(area, 1e-6) << "degenerate triangle at " << v[0]->x << ", " << v[0]->z;
      face = {face.x / area, face.y / area, face.z / area};
      for (int k = 0; k < 3; k++) {
        Vec n = NormalOf(*v[k]);
        ASSERT_NEAR(Length(n), 1.0, 1e-3);
        ASSERT_GT(Dot(n, face), 0.7) << "normal strays from its face at " << v[k]->x << ", " << v[k]->y << ", "
                                     << v[k]->z;
      }
      downward += face.y < -0.5;
      total++;
    }
  }
  // Only platform undersides face down.
  EXPECT_LT(downward, total / 20);
}

// A closed surface: every edge is shared by exactly two triangles that run
// along it in opposite directions (consistent winding), except the edges on
// the outline of the grid, which belong to one triangle.
TEST_F(BakedLevelTest, SurfaceIsClosedWithoutCracks) {
  const BakedLevel& level = *level_;
  // An edge is the exact bits of its start and end points.
  using Edge = std::array<uint32_t, 6>;
  struct EdgeHash {
    size_t operator()(const Edge& e) const {
      size_t h = 1469598103934665603ull;
      for (uint32_t word : e) h = (h ^ word) * 1099511628211ull;
      return h;
    }
  };
  auto makeEdge = [](const VertexNormal& a, const VertexNormal& b) {
    Edge e;
    std::memcpy(&e[0], &a.x, 12);
    std::memcpy(&e[3], &b.x, 12);
    return e;
  };
  auto reversed = [](const Edge& e) { return Edge{e[3], e[4], e[5], e[0], e[1], e[2]}; };
  std::unordered_map<Edge, int, EdgeHash> directed;
  for (const LevelBlock& block : level.blocks)
    for (size_t i = 0; i + 2 < block.indices.size(); i += 3)
      for (int k = 0; k < 3; k++)
        directed[makeEdge(block.vertices[block.indices[i + k]], block.vertices[block.indices[i + (k + 1) % 3]])]++;

  float x0 = level.originX, x1 = level.originX + 50.0f * level.columns;
  float z0 = level.originZ, z1 = level.originZ + 50.0f * level.rows;
  auto coordinate = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  int open = 0;
  for (const auto& [edge, uses] : directed) {
    ASSERT_EQ(uses, 1) << "an edge is used twice in the same direction";
    if (directed.count(reversed(edge))) continue;
    float ax = coordinate(edge[0]), az = coordinate(edge[2]), bx = coordinate(edge[3]), bz = coordinate(edge[5]);
    bool outline = (ax == bx && (ax == x0 || ax == x1)) || (az == bz && (az == z0 || az == z1));
    if (!outline && open++ < 5)
      ADD_FAILURE() << "open edge from (" << ax << ", " << coordinate(edge[1]) << ", " << az << ") to (" << bx << ", "
                    << coordinate(edge[4]) << ", " << bz << ")";
  }
  EXPECT_EQ(open, 0);
}

// The floor test finds the ground with vertical-ish rays through the cell
// models: over a 5-unit lattice (which hits cell borders, grid lines and
// shared corners head on) a ray from 10 units above the lowest surface must
// land on it, and at the origin that surface is flat ground at y = 0.
TEST(BakedLevel, VerticalRaysFindTheGroundEverywhere) {
  LoadedLevel loaded;
  ASSERT_TRUE(loaded.ok) << "the game's loader refuses the baked level";
  const LMF& level = loaded.level;
  int misses = 0;
  float x1 = level.originX + 50.0f * level.columns, z1 = level.originZ + 50.0f * level.rows;
  for (float z = level.originZ + 5.0f; z < z1 - 1.0f; z += 5.0f) {
    for (float x = level.originX + 5.0f; x < x1 - 1.0f; x += 5.0f) {
      float ground = 0, landed = 0;
      // From below, the first surface met is the ground under any platform.
      bool found = CastVertical(level, x, z, -500.0f, 1.0f, 2000.0f, &ground);
      bool hit = found && CastVertical(level, x, z, ground + 10.0f, -1.0f, 20.0f, &landed);
      if (!hit || std::fabs(landed - ground) > 1e-3f) {
        if (misses++ < 5) ADD_FAILURE() << "no ground under (" << x << ", " << z << ")";
      }
    }
  }
  EXPECT_EQ(misses, 0);

  float origin = 1;
  ASSERT_TRUE(CastVertical(level, 0.0f, 0.0f, 10.0f, -1.0f, 20.0f, &origin));
  EXPECT_EQ(origin, 0.0f);
}

// The first main-game frame lays out the start rings and spring around the
// origin: each must stand on or above the ground, the rings with room to
// spare under their lowest point, the spring's base on the ground.
TEST(BakedLevel, StartObjectsStandAboveTheGround) {
  LoadedLevel loaded;
  ASSERT_TRUE(loaded.ok) << "the game's loader refuses the baked level";
  const LMF& level = loaded.level;
  TMF ring{}, spring{};
  std::vector<uint8_t> ringBytes = ReadWholeFile(BakedPath("Objects/General/Ring.tmf"));
  std::vector<uint8_t> springBytes = ReadWholeFile(BakedPath("Objects/General/Spring.tmf"));
  ASSERT_TRUE(ReadModel(&ring, ringBytes.data(), ringBytes.size()));
  ASSERT_TRUE(ReadModel(&spring, springBytes.data(), springBytes.size()));
  auto lowest = [](const TMF& model) {
    float low = 1e9f;
    for (int i = 0; i < model.vertexCount; i++) low = std::fmin(low, model.vertices[i].y);
    return low;
  };
  StepMainGame();  // the set-up frame
  int placed = 0;
  for (const LevelObject& object : LevelObjects) {
    if (object.inUse <= 0) continue;
    ASSERT_TRUE(object.kind == OBJECT_RING || object.kind == OBJECT_SPRING);
    placed++;
    bool isRing = object.kind == OBJECT_RING;
    float bottom = object.y + lowest(isRing ? ring : spring);
    float ground = 0;
    ASSERT_TRUE(CastVertical(level, object.x, object.z, object.y, -1.0f, 40.0f, &ground))
        << "no ground under (" << object.x << ", " << object.z << ")";
    if (isRing)
      EXPECT_GT(bottom - ground, 0.5f) << "ring at (" << object.x << ", " << object.z << ")";
    else
      EXPECT_NEAR(bottom, ground, 0.05f) << "the spring's base should stand on the ground";
  }
  EXPECT_EQ(placed, 11);
  ReleaseModel(&ring);
  ReleaseModel(&spring);
}

// ---- Models and pictures --------------------------------------------------------

namespace {

struct LoadedModel {
  TMF model{};
  bool ok = false;
  explicit LoadedModel(const std::string& name) {
    std::vector<uint8_t> bytes = ReadWholeFile(BakedPath(name));
    ok = !bytes.empty() && ReadModel(&model, bytes.data(), bytes.size());
  }
  ~LoadedModel() { ReleaseModel(&model); }
};

// Every triangle shows the side its vertex normals point to, so a lit model
// is seen from the side it is shaded for.
void ExpectFacesAlongNormals(const TMF& model, const char* name) {
  ASSERT_GT(model.indexCount, 30) << name;
  for (int i = 0; i + 2 < model.indexCount; i += 3) {
    const VertexNormal& a = model.vertices[model.indices[i]];
    const VertexNormal& b = model.vertices[model.indices[i + 1]];
    const VertexNormal& c = model.vertices[model.indices[i + 2]];
    Vec face = FaceCross(a, b, c);
    Vec normals = {a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
    ASSERT_GT(Dot(face, normals), 0.0) << name << ": triangle " << i / 3 << " faces away from its normals";
  }
}

}  // namespace

TEST(BakedObjects, RingIsAnUprightTorusFacingOut) {
  LoadedModel ring("Objects/General/Ring.tmf");
  ASSERT_TRUE(ring.ok);
  ExpectFacesAlongNormals(ring.model, "Ring.tmf");
  Vec low = {1e9, 1e9, 1e9}, high = {-1e9, -1e9, -1e9};
  for (int i = 0; i < ring.model.vertexCount; i++) {
    const VertexNormal& v = ring.model.vertices[i];
    low = {std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z)};
    high = {std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z)};
  }
  // Outward normals: away from the tube's centre line.
  double major = 0.5 * ((high.x - low.x) - (high.z - low.z));
  for (int i = 0; i < ring.model.vertexCount; i++) {
    const VertexNormal& v = ring.model.vertices[i];
    double r = Length({v.x, v.y, 0});
    Vec centre = {v.x / r * major, v.y / r * major, 0};
    ASSERT_GT(Dot(Sub(PositionOf(v), centre), NormalOf(v)), 0.0);
  }
  // Standing upright round its centre: wide in x and y, thin in z, small
  // enough for the 6-unit touch radius and for the lowest ring 5 above ground.
  EXPECT_NEAR(high.x - low.x, high.y - low.y, 0.1);
  EXPECT_LT(high.z - low.z, 0.5 * (high.x - low.x));
  EXPECT_GT(high.y, 2.0);
  EXPECT_LT(high.y, 4.5);
  EXPECT_NEAR(low.y, -high.y, 0.01);
}

TEST(BakedObjects, SpringStandsOnItsBaseAndFacesOut) {
  LoadedModel spring("Objects/General/Spring.tmf");
  ASSERT_TRUE(spring.ok);
  ExpectFacesAlongNormals(spring.model, "Spring.tmf");
  float low = 1e9f, high = -1e9f, width = 0;
  for (int i = 0; i < spring.model.vertexCount; i++) {
    const VertexNormal& v = spring.model.vertices[i];
    low = std::fmin(low, v.y);
    high = std::fmax(high, v.y);
    width = std::fmax(width, std::fabs(v.x));
    ASSERT_GE(v.u, 0.0f);
    ASSERT_LE(v.u, 1.0f);
    ASSERT_GE(v.v, 0.0f);
    ASSERT_LE(v.v, 1.0f);
  }
  // Its origin is placed 1.5 above the floor.
  EXPECT_NEAR(low, -1.5f, 1e-4f);
  EXPECT_GT(high, 1.5f);
  EXPECT_LT(high, 6.0f);
  EXPECT_GT(width, 2.0f);
}

TEST(BakedObjects, SkyIsSeenFromInsideWithinTheFarPlane) {
  LoadedModel sky("Levels/TestZone/BG.tmf");
  ASSERT_TRUE(sky.ok);
  ASSERT_GT(sky.model.indexCount, 300);
  double farthest = 0;
  for (int i = 0; i < sky.model.vertexCount; i++)
    farthest = std::fmax(farthest, Length(PositionOf(sky.model.vertices[i])));
  EXPECT_GT(farthest, 100.0);
  EXPECT_LT(farthest, 700.0);  // drawn around the eye; the far plane is 1000 away
  for (int i = 0; i + 2 < sky.model.indexCount; i += 3) {
    const VertexNormal& a = sky.model.vertices[sky.model.indices[i]];
    const VertexNormal& b = sky.model.vertices[sky.model.indices[i + 1]];
    const VertexNormal& c = sky.model.vertices[sky.model.indices[i + 2]];
    Vec centre = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
    ASSERT_LT(Dot(FaceCross(a, b, c), centre), 0.0) << "sky triangle " << i / 3 << " faces outward";
  }
}

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint8_t At(int x, int y, int channel) const { return rgba[((size_t)y * width + x) * 4 + channel]; }
};

Image LoadBakedImage(const std::string& name) {
  Image image;
  int channels = 0;
  uint8_t* pixels = stbi_load(BakedPath(name).c_str(), &image.width, &image.height, &channels, 4);
  if (pixels) {
    image.rgba.assign(pixels, pixels + (size_t)image.width * image.height * 4);
    stbi_image_free(pixels);
  }
  return image;
}

// Mean colour difference between column a and column b (or rows).
double ColumnDifference(const Image& image, int a, int b) {
  double sum = 0;
  for (int y = 0; y < image.height; y++)
    for (int ch = 0; ch < 3; ch++) sum += std::abs(image.At(a, y, ch) - image.At(b, y, ch));
  return sum / image.height;
}
double RowDifference(const Image& image, int a, int b) {
  double sum = 0;
  for (int x = 0; x < image.width; x++)
    for (int ch = 0; ch < 3; ch++) sum += std::abs(image.At(x, a, ch) - image.At(x, b, ch));
  return sum / image.width;
}

}  // namespace

// The level textures repeat across the ground: the step from the last column
// back to the first (and the last row to the first) must be no harsher than
// the steps between neighbours inside the picture.
TEST(BakedPictures, LevelTexturesAre256AndTile) {
  for (int i = 1; i <= 6; i++) {
    std::string name = "Levels/TestZone/Lev0" + std::to_string(i) + ".png";
    Image image = LoadBakedImage(name);
    ASSERT_EQ(image.width, 256) << name;
    ASSERT_EQ(image.height, 256) << name;
    double columns = 0, rows = 0;
    for (int k = 0; k < 255; k++) {
      columns = std::fmax(columns, ColumnDifference(image, k, k + 1));
      rows = std::fmax(rows, RowDifference(image, k, k + 1));
    }
    EXPECT_LE(ColumnDifference(image, 255, 0), columns * 1.05 + 2.0) << name << " shows a seam across x";
    EXPECT_LE(RowDifference(image, 255, 0), rows * 1.05 + 2.0) << name << " shows a seam across y";
  }
}

TEST(BakedPictures, SparkleAndShadowFadeOutByAlpha) {
  for (const char* name : {"Objects/General/Sparkle.png", "Objects/Shadow.png"}) {
    Image image = LoadBakedImage(name);
    ASSERT_GT(image.width, 0) << name;
    EXPECT_EQ(image.At(0, 0, 3), 0) << name << ": corner should be clear";
    EXPECT_GT(image.At(image.width / 2, image.height / 2, 3), 200) << name << ": middle should be solid";
  }
  for (const char* name : {"Objects/General/Ring.png", "Objects/General/Spring.png", "Levels/TestZone/BG.png"}) {
    Image image = LoadBakedImage(name);
    EXPECT_GT(image.width, 0) << name;
  }
}

// Baking twice gives the same bytes, file for file.
TEST(BakeTool, BakesTheSameBytesEveryTime) {
  std::string tool = GetBuildFolder() + "/kelto-bake";
  DataFolder folder;
  ASSERT_TRUE(fs::exists(tool)) << tool;
  for (const char* out : {"first", "second"}) {
    std::string command = "'" + tool + "' '" + folder.Path() + "/" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path() + "/first"))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder.Path() + "/first").string());
  size_t secondCount = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path() + "/second"))
    secondCount += entry.is_regular_file();
  EXPECT_EQ(files.size(), secondCount);
  for (const char* expected : {"Data/Levels/TestZone/Act1.lmf", "Data/Levels/TestZone/BG.tmf",
                               "Data/Objects/General/Ring.tmf", "Data/Objects/Shadow.png", "Data/Icon.png"})
    EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
  for (const std::string& file : files)
    EXPECT_TRUE(ReadWholeFile(folder.Path() + "/first/" + file) == ReadWholeFile(folder.Path() + "/second/" + file))
        << file << " differs between two bakes";
}
