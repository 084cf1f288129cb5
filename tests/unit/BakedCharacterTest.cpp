// Checks the baked player, title art and menu lists in the build's run
// folder (KELTO_BINARY_DIR/game/Data) with the game's own loaders, and poses
// the player with the skin-list walk the game uses.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

// Runs the test from the baked run folder, so the game's own paths resolve.
class BakedData : public testing::Test {
 protected:
  void SetUp() override {
    animator_ = new Animator;
    memset(animator_, 0, sizeof(Animator));
    game_ = GetRunFolder();
    ASSERT_EQ(chdir(game_.c_str()), 0) << "no baked run folder at " << game_;
  }
  void TearDown() override {
    ReleaseModel(&dravo_);
    ReleaseModel(&ball_);
    ReleaseModel(&logo_);
    ReleaseAnimation(animator_);
    delete animator_;
  }
  void LoadPlayer() {
    LoadModel(&dravo_, "Data/Characters/Dravo.tmf");
    LoadModel(&ball_, "Data/Characters/Ball.tmf");
    LoadAnimationFile(animator_, "Data/Characters/Dravo.ani");
  }

  std::string game_;
  TMF dravo_ = {}, ball_ = {}, logo_ = {};
  Animator* animator_ = nullptr;
};

struct Point {
  float x, y, z;
};

Point Position(const VertexNormal& v) { return Point{v.x, v.y, v.z}; }
Point Minus(Point a, Point b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; }
Point Cross(Point a, Point b) { return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Point a) { return std::sqrt(Dot(a, a)); }

// The normal by winding, (b - a) x (c - a): the device draws a triangle whose
// winding normal faces the viewer (clockwise on screen) and culls the others.
Point WindingNormal(const TMF& model, int triangle) {
  Point a = Position(model.vertices[model.indices[3 * triangle]]);
  Point b = Position(model.vertices[model.indices[3 * triangle + 1]]);
  Point c = Position(model.vertices[model.indices[3 * triangle + 2]]);
  return Cross(Minus(b, a), Minus(c, a));
}

// Share of triangles whose winding agrees with their stored vertex normals.
float AgreeingShare(const TMF& model) {
  int triangles = model.indexCount / 3, agreeing = 0;
  for (int t = 0; t < triangles; t++) {
    Point normal = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
      const VertexNormal& v = model.vertices[model.indices[3 * t + k]];
      normal.x += v.nx, normal.y += v.ny, normal.z += v.nz;
    }
    if (Dot(WindingNormal(model, t), normal) > 0) agreeing++;
  }
  return triangles ? (float)agreeing / triangles : 0;
}

// Six times the enclosed volume: positive when closed parts face outwards.
double SignedVolume6(const TMF& model) {
  double volume = 0;
  for (int t = 0; t < model.indexCount / 3; t++) {
    Point a = Position(model.vertices[model.indices[3 * t]]);
    Point b = Position(model.vertices[model.indices[3 * t + 1]]);
    Point c = Position(model.vertices[model.indices[3 * t + 2]]);
    volume += Dot(a, Cross(b, c));
  }
  return volume;
}

// Poses base with the game's own animation step, between entries a and b of
// animation number at weight f. The globals borrow the fixture's arrays; the
// animation's speed is set to 0 so the step blends without advancing.
std::vector<VertexNormal> PoseModel(const Animator& animator, const TMF& base, int number, int a, int b, float f) {
  std::memcpy(&DravoAni, &animator, sizeof(Animator));
  DravoAni.animations[number].speed = 0;
  DravoAni.animation = DravoAni.nextAnimation = static_cast<uint8_t>(number);
  DravoAni.frame = static_cast<uint16_t>(a);
  DravoAni.nextFrame = static_cast<uint16_t>(b);
  DravoAni.frameTimer = static_cast<uint16_t>(f * 240);
  std::vector<VertexNormal> posed(base.vertices, base.vertices + base.vertexCount);
  DravoBaseModel = base;
  DravoModel = base;
  DravoModel.vertices = posed.data();
  ProcessPlayerAnimation();
  DravoAni = Animator{};
  DravoBaseModel = DravoModel = TMF{};
  return posed;
}

struct Bounds {
  float minY, maxY;
};

Bounds GetBounds(const std::vector<VertexNormal>& vertices) {
  Bounds b = {1e9f, -1e9f};
  for (const VertexNormal& v : vertices) {
    b.minY = std::fmin(b.minY, v.y);
    b.maxY = std::fmax(b.maxY, v.y);
  }
  return b;
}

struct Image {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ~Image() { stbi_image_free(pixels); }
  const unsigned char* At(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }
};

void LoadImage(Image* image, const char* path) {
  int channels;
  image->pixels = stbi_load(path, &image->width, &image->height, &channels, 4);
}

std::string ReadText(const char* path) {
  FileInfo file = {};
  LoadFile(&file, path);
  std::string text(file.data ? (const char*)file.data : "", file.length);
  delete[] file.data;
  return text;
}

// Splits a menu file by the reading rules: CR ends a menu line, LF is
// skipped, "^" ends a field, bytes after a line's last "^" belong to no field.
std::vector<std::vector<std::string>> SplitMenuFile(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1);
  std::string field;
  for (char c : text) {
    if (c == '^') {
      lines.back().push_back(field);
      field.clear();
    } else if (c == '\r') {
      lines.emplace_back();
      field.clear();
    } else if (c != '\n') {
      field += c;
    }
  }
  return lines;
}

// A menu text the bitmap font can show, and short enough for one line.
bool IsShowable(const std::string& text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (!(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

TEST_F(BakedData, PlayerFilesLoadWithTheGamesLoaders) {
  LoadPlayer();
  EXPECT_GE(dravo_.vertexCount, 1000);
  EXPECT_LE(dravo_.vertexCount, 4000);
  EXPECT_GT(ball_.vertexCount, 0);
  EXPECT_GT(animator_->skinListLength, 0) << "Dravo.ani was refused";
  Image skin;
  LoadImage(&skin, "Data/Characters/Dravo.png");
  ASSERT_NE(skin.pixels, nullptr);
  EXPECT_EQ(skin.width, 256);
  EXPECT_EQ(skin.height, 256);
}

TEST_F(BakedData, AnimationNodesFitThePlayerModel) {
  LoadPlayer();
  ASSERT_GT(dravo_.vertexCount, 0);
  // Every vertex belongs to exactly one node, so the whole model moves and
  // no vertex is posed twice.
  std::vector<int> owners(dravo_.vertexCount, 0);
  std::vector<bool> inSkinList(ANIMATION_NODE_LIMIT, false);
  for (int p = 0; p < animator_->skinListLength; p++)
    if (animator_->skinList[p] < ANIMATION_NODE_LIMIT) inSkinList[animator_->skinList[p]] = true;
  for (int n = 0; n < ANIMATION_NODE_LIMIT; n++) {
    const AnimationNode& node = animator_->nodes[n];
    if (node.vertexCount > 0) { EXPECT_TRUE(inSkinList[n]) << "node " << n << " has vertices but is never posed"; }
    for (int k = 0; k < node.vertexCount; k++) {
      ASSERT_LT(node.vertexIndices[k], dravo_.vertexCount) << "node " << n;
      owners[node.vertexIndices[k]]++;
    }
  }
  for (int v = 0; v < dravo_.vertexCount; v++) ASSERT_EQ(owners[v], 1) << "vertex " << v;
  // Limbs hang in chains: the skin list uses both modes.
  bool chain = false, single = false;
  for (int p = 0; p < animator_->skinListLength; p++) {
    chain |= animator_->skinList[p] == SKIN_CHAIN_MODE;
    single |= animator_->skinList[p] == SKIN_SINGLE_MODE;
  }
  EXPECT_TRUE(chain && single);
}

TEST_F(BakedData, EveryAnimationTheGamePlaysHasFrames) {
  LoadPlayer();
  ASSERT_GT(animator_->skinListLength, 0);
  // 0 standing, 2 running, 3 the second idle, 4 rolling, 5 the start-up pose.
  for (int number : {0, 2, 3, 4, 5}) {
    const AnimationEntry& entry = animator_->animations[number];
    EXPECT_GE(entry.frameCount, 1) << "animation " << number;
    EXPECT_LT(entry.loopFrame, std::max<int>(entry.frameCount, 1)) << "animation " << number;
    // The game sets the speeds of 2 and 4; the others play at the file's.
    if (number != 2 && number != 4) { EXPECT_GT(entry.speed, 0) << "animation " << number; }
  }
  // The running cycle and the idles actually move.
  for (int number : {0, 2, 3}) {
    const AnimationEntry& entry = animator_->animations[number];
    bool moves = false;
    for (int f = 1; f < entry.frameCount; f++)
      for (int n = 0; n < ANIMATION_NODE_LIMIT; n++) {
        const AnimationNode& node = animator_->nodes[n];
        int a = entry.frames[0], b = entry.frames[f];
        moves |= node.rotationZ[a] != node.rotationZ[b] || node.rotationY[a] != node.rotationY[b] ||
                 node.rotationX[a] != node.rotationX[b];
      }
    EXPECT_TRUE(moves) << "animation " << number;
  }
}

TEST_F(BakedData, PosesStandOnTheGroundAndTheRollCurlsAboutItsSpinPoint) {
  LoadPlayer();
  ASSERT_GT(dravo_.vertexCount, 0);
  ASSERT_GT(animator_->skinListLength, 0);
  Bounds rest = GetBounds(std::vector<VertexNormal>(dravo_.vertices, dravo_.vertices + dravo_.vertexCount));
  EXPECT_NEAR(rest.minY, 0.0f, 0.05f) << "feet on y = 0";
  EXPECT_GT(rest.maxY, 9.0f);
  EXPECT_LT(rest.maxY, 11.5f);

  // Standing, waiting and the start-up pose keep the feet on the ground;
  // the run may lift them, but never sinks them far below it.
  for (int number : {0, 2, 3, 5}) {
    const AnimationEntry& entry = animator_->animations[number];
    for (int f = 0; f < entry.frameCount; f++) {
      int next = f + 1 < entry.frameCount ? f + 1 : entry.loopFrame;
      for (float weight : {0.0f, 0.5f}) {
        Bounds b = GetBounds(PoseModel(*animator_, dravo_, number, f, next, weight));
        EXPECT_GT(b.minY, -0.35f) << "animation " << number << " entry " << f;
        if (number != 2) { EXPECT_LT(b.minY, 0.15f) << "animation " << number << " entry " << f; }
        EXPECT_LT(b.maxY, 11.5f) << "animation " << number << " entry " << f;
      }
    }
  }

  // The game spins the curled pose about (0, 5.4, 0) inside a ball of radius
  // 3.8: the pose gathers round that point, the spikes may poke out a little.
  std::vector<VertexNormal> curled = PoseModel(*animator_, dravo_, 4, 0, 0, 0);
  Point centre = {0, 0, 0};
  int inside = 0;
  float farthest = 0;
  for (const VertexNormal& v : curled) {
    centre.x += v.x, centre.y += v.y, centre.z += v.z;
    float distance = Length(Minus(Position(v), Point{0, 5.4f, 0}));
    farthest = std::fmax(farthest, distance);
    if (distance <= 3.8f) inside++;
  }
  centre = Point{centre.x / curled.size(), centre.y / curled.size(), centre.z / curled.size()};
  EXPECT_LT(Length(Minus(centre, Point{0, 5.4f, 0})), 0.8f);
  EXPECT_GT((float)inside / curled.size(), 0.9f);
  EXPECT_LT(farthest, 4.7f);
}

TEST_F(BakedData, ModelsShowTheirOutsideUnderTheCulling) {
  LoadPlayer();
  ASSERT_GT(dravo_.indexCount, 0);
  ASSERT_GT(ball_.indexCount, 0);
  // Closed parts wound outwards enclose a positive volume; wound inside out
  // they would show their inside under the device's front-face culling.
  EXPECT_GT(SignedVolume6(dravo_), 0);
  EXPECT_GT(AgreeingShare(dravo_), 0.99f);

  // The ball: every triangle faces away from its centre 3.8 above the origin.
  Point centre = {0, 3.8f, 0};
  for (int v = 0; v < ball_.vertexCount; v++)
    ASSERT_NEAR(Length(Minus(Position(ball_.vertices[v]), centre)), 3.8f, 0.01f);
  for (int t = 0; t < ball_.indexCount / 3; t++) {
    Point a = Position(ball_.vertices[ball_.indices[3 * t]]);
    ASSERT_GT(Dot(WindingNormal(ball_, t), Minus(a, centre)), 0) << "ball triangle " << t;
  }

  // The logo faces the viewer, who looks along +z from the origin.
  LoadModel(&logo_, "Data/Title/Logo.tmf");
  ASSERT_GT(logo_.indexCount, 0);
  for (int t = 0; t < logo_.indexCount / 3; t++) EXPECT_LT(WindingNormal(logo_, t).z, 0) << "logo triangle " << t;
  EXPECT_EQ(AgreeingShare(logo_), 1.0f);
}

TEST_F(BakedData, LogoReadsAboveTheMenuWhereItsGlideEnds) {
  LoadModel(&logo_, "Data/Title/Logo.tmf");
  ASSERT_GT(logo_.vertexCount, 0);
  // Project every corner with the device's projection at the glide's start
  // and end depths (identity view): the logo stays on screen in the upper
  // part, clear of the menu lines below the middle, and is wide at the end.
  Matrix3D projection;
  IdentityMatrix(&projection);
  MatrixPerspective(&projection, 0.7853982f, 240.0f / 320.0f, 1.0f, 1000.0f);
  for (float depth : {70.0f, 23.03f}) {
    float left = 2, right = -2, bottom = 2, top = -2;
    for (int v = 0; v < logo_.vertexCount; v++) {
      const VertexNormal& p = logo_.vertices[v];
      float z = p.z + depth;
      float w = p.x * projection.m[0][3] + p.y * projection.m[1][3] + z * projection.m[2][3] + projection.m[3][3];
      float x = (p.x * projection.m[0][0]) / w, y = (p.y * projection.m[1][1]) / w;
      left = std::fmin(left, x), right = std::fmax(right, x);
      bottom = std::fmin(bottom, y), top = std::fmax(top, y);
    }
    EXPECT_GT(left, -1.0f) << depth;
    EXPECT_LT(right, 1.0f) << depth;
    EXPECT_LT(top, 1.0f) << depth;
    EXPECT_GT(bottom, 0.0f) << "above the screen's middle at depth " << depth;
    if (depth < 30) { EXPECT_GT(right - left, 1.2f) << "reads across most of the screen"; }
  }
  Image logo;
  LoadImage(&logo, "Data/Title/Logo.png");
  ASSERT_NE(logo.pixels, nullptr);
  // Clear around the lettering, solid in it.
  EXPECT_EQ(logo.At(0, 0)[3], 0);
  EXPECT_EQ(logo.At(logo.width - 1, logo.height - 1)[3], 0);
  int solid = 0;
  for (int y = 0; y < logo.height; y++)
    for (int x = 0; x < logo.width; x++) solid += logo.At(x, y)[3] == 255;
  EXPECT_GT(solid, logo.width * logo.height / 5);
}

TEST_F(BakedData, FontHasAGlyphInEveryCellAndAClearBlank) {
  Image font;
  LoadImage(&font, "Data/Title/MText.png");
  ASSERT_NE(font.pixels, nullptr);
  ASSERT_EQ(font.width, font.height);
  const float cell = 0.1640625f * font.width;
  // Glyphs 1 to 36 (A-Z, 0-9) each have white ink inside their own cell.
  for (int glyph = 1; glyph <= 36; glyph++) {
    int x0 = (int)std::ceil(((glyph - 1) % 6) * cell), y0 = (int)std::ceil(((glyph - 1) / 6) * cell);
    int x1 = (int)(x0 + cell) - 1, y1 = (int)(y0 + cell) - 1;
    int ink = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = font.At(x, y);
        if (p[3] == 255 && p[0] > 240 && p[1] > 240 && p[2] > 240) ink++;
      }
    EXPECT_GT(ink, cell * cell / 20) << "glyph " << glyph;
    // The cell's rim stays clear, so neighbours never bleed into each other.
    for (int x = x0; x < x1; x++) EXPECT_EQ(font.At(x, y0)[3], 0) << "glyph " << glyph;
  }
  // The blank glyph samples (0, 0); with repeat wrapping that blends the
  // four corner texels.
  for (int x : {0, font.width - 1})
    for (int y : {0, font.height - 1}) EXPECT_EQ(font.At(x, y)[3], 0);
}

TEST_F(BakedData, MenuFilesFollowTheMenuRules) {
  std::string characters = ReadText("Data/Title/Characters.mdf");
  std::string zones = ReadText("Data/Title/Zones.mdf");
  ASSERT_FALSE(characters.empty());
  ASSERT_FALSE(zones.empty());
  for (const std::string* text : {&characters, &zones}) {
    // Every line ends with CR LF, and no other CR or LF appears.
    size_t lineFeeds = 0;
    for (size_t i = 0; i < text->size(); i++) {
      if ((*text)[i] == '\n') {
        lineFeeds++;
        ASSERT_TRUE(i > 0 && (*text)[i - 1] == '\r');
      }
      if ((*text)[i] == '\r') { ASSERT_TRUE(i + 1 < text->size() && (*text)[i + 1] == '\n'); }
    }
    EXPECT_EQ(text->back(), '\n');
  }

  // The menu has one line per line feed; the split leaves an empty tail.
  std::vector<std::vector<std::string>> lines = SplitMenuFile(characters);
  ASSERT_EQ(lines.back().size(), 0u);
  lines.pop_back();
  ASSERT_GE(lines.size(), 2u) << "a title line and at least one character";
  for (const auto& line : lines) {
    ASSERT_GE(line.size(), 1u);
    EXPECT_TRUE(IsShowable(line[0])) << line[0];
  }

  lines = SplitMenuFile(zones);
  lines.pop_back();
  // More lines than the twelve the scrolling window shows.
  EXPECT_GT(lines.size(), 13u);
  ASSERT_EQ(lines[0].size(), 1u) << "the title line carries its text only";
  EXPECT_TRUE(IsShowable(lines[0][0]));
  int headings = 0, zoneCount = 0;
  for (size_t j = 1; j < lines.size(); j++) {
    const auto& line = lines[j];
    ASSERT_EQ(line.size(), 4u) << "line " << j;
    EXPECT_TRUE(IsShowable(line[0])) << line[0];
    // Drawn right-aligned at x 200 with letters 10 wide: a longer line runs
    // off the screen's left edge.
    EXPECT_LE(line[0].size(), 20u) << line[0];
    EXPECT_LE(line[1].size(), 31u);
    EXPECT_LE(line[2].size(), 31u);
    bool heading = !line[3].empty() && line[3][0] == '1';
    if (heading) {
      headings++;
    } else {
      zoneCount++;
      EXPECT_FALSE(line[1].empty()) << "zone line " << j << " names its level folder";
      EXPECT_FALSE(line[2].empty()) << "zone line " << j << " names its act";
    }
  }
  EXPECT_GE(headings, 2);
  EXPECT_GT(zoneCount, headings);
  EXPECT_TRUE(lines[1][3] == "1") << "the list opens with a heading";
}

}  // namespace
