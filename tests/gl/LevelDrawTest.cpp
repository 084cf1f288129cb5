// What DrawLevelModel hands to the GL on small levels built here: which
// textures it binds for runs of layers, which cells the cull window lets
// through, and the colours the distance fade writes into the vertices.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "world/Level.h"

namespace {

// The texture names bound while RecordingBinds is set, in order.
bool RecordingBinds = false;
std::vector<GLuint> BoundTextures;

}  // namespace

// Passes every bind on to the GL and, while recording, notes the name: the
// only way to see a bind of the texture that is already bound. Defined in the
// test program, it takes the place of the GL's own for the engine's calls.
extern "C" void glBindTexture(GLenum target, GLuint texture) {
  using BindFunction = void (*)(GLenum, GLuint);
  static BindFunction gl = (BindFunction)dlsym(RTLD_NEXT, "glBindTexture");
  if (RecordingBinds) BoundTextures.push_back(texture);
  gl(target, texture);
}

namespace {

const int WIDTH = 640, HEIGHT = 480;

// A hidden window with the render device set up, in an empty data folder so
// the device finds none of the game's pictures.
class LevelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
    ASSERT_TRUE(InitScreen());
  }
  void TearDown() override {
    ReleaseLevelModel(&LevelModel);
    BGModel = TMF{};
    for (Texture*& slot : LevelTexture) slot = nullptr;
    BGTexture = nullptr;
    CloseTestGLWindow();
  }

  DataFolder folder_;
};

// A 1 x 1 texture of one colour, sampled without mipmaps.
Texture MakeSolidTexture(uint8_t r, uint8_t g, uint8_t b) {
  Texture t = {nullptr, 0, 1, 1};
  const uint8_t pixel[4] = {r, g, b, 255};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// An upright rectangle facing a camera that looks along +z (clockwise on
// screen), with the up normal that bakes full brightness.
void AddWall(LevelMeshSource* block, float x0, float y0, float x1, float y1, float z) {
  uint16_t base = (uint16_t)block->vertices.size();
  for (VertexNormal v : {VertexNormal{x0, y0, z, 0, 1, 0, 0, 0}, VertexNormal{x0, y1, z, 0, 1, 0, 0, 1},
                         VertexNormal{x1, y0, z, 0, 1, 0, 1, 0}, VertexNormal{x1, y1, z, 0, 1, 0, 1, 1}})
    block->vertices.push_back(v);
  for (int i : {0, 1, 2, 1, 3, 2}) block->indices.push_back((uint16_t)(base + i));
}

// Loads the authored level into LevelModel through the game's own reader.
void LoadLevel(const LevelSource& source) {
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &source);
  ASSERT_TRUE(ReadLevelModel(&LevelModel, bytes.data(), bytes.size()));
}

// The eye at the world origin looking along +z; the fade measures from there too.
void LookAlongZ() {
  CameraPosition = {0, 0, 0};
  UpdateCamera(0, 0, 1, 0, 0, 0, 0);
  SetSceneRenderProperties(1);
}

// Where a world point lands in the window, through the view and projection.
void ProjectToWindow(float x, float y, float z, int* wx, int* wy) {
  float in[4] = {x, y, z, 1}, view[4] = {}, clip[4] = {};
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) view[c] += in[r] * MatrixView.m[r][c];
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) clip[c] += view[r] * MatrixProjection.m[r][c];
  *wx = (int)((clip[0] / clip[3] + 1.0f) * 0.5f * WIDTH);
  *wy = (int)((clip[1] / clip[3] + 1.0f) * 0.5f * HEIGHT);
}

Pixel PixelAt(float x, float y, float z) {
  int wx, wy;
  ProjectToWindow(x, y, z, &wx, &wy);
  return ReadBackPixel(wx, wy);
}

void ExpectColour(Pixel p, int r, int g, int b, const char* what) {
  EXPECT_NEAR(p.r, r, 2) << what;
  EXPECT_NEAR(p.g, g, 2) << what;
  EXPECT_NEAR(p.b, b, 2) << what;
}

}  // namespace

// Layers textured 2, 2, 5, 2 bind 2 once for the first two layers, 5, and
// 2 again, and each layer still shows its own texture. Walls that fade are
// drawn after the sky, as the sky's texture, 2, 5, 2; opaque walls go first
// and the sky after them, whose binding gives way to the last layer's 2.
TEST_F(LevelDraw, TextureBoundOncePerRunOfLayers) {
  Texture sky = MakeSolidTexture(255, 0, 0), green = MakeSolidTexture(0, 255, 0), blue = MakeSolidTexture(0, 0, 255);
  BGTexture = &sky;
  LevelTexture[2] = &green;
  LevelTexture[5] = &blue;
  LevelSource level;
  level.layerCount = 4;
  const uint8_t textures[4] = {2, 2, 5, 2};
  for (int l = 0; l < 4; l++) level.layerTexture[l] = textures[l];
  level.rows = level.columns = 1;
  level.blocks.resize(4);
  // Layer l is a wall standing at its own place across the screen.
  for (int l = 0; l < 4; l++) AddWall(&level.blocks[l], -60.0f + 30 * l, -10, -40.0f + 30 * l, 10, 200);
  LoadLevel(level);

  // The first drawing also looks into each texture once, binding it for that.
  LookAlongZ();
  DrawLevelModel();

  CameraPosition = {0, 0, -600};  // 800 units from the walls: half faded
  ClearScreen(0xFF000000);
  RecordingBinds = true;
  DrawLevelModel();
  RecordingBinds = false;
  EXPECT_EQ(BoundTextures, (std::vector<GLuint>{sky.id, green.id, blue.id, green.id}));

  LookAlongZ();
  ClearScreen(0xFF000000);
  BoundTextures.clear();
  RecordingBinds = true;
  DrawLevelModel();
  RecordingBinds = false;
  EXPECT_EQ(BoundTextures, (std::vector<GLuint>{green.id, blue.id, green.id, sky.id, green.id}));
  for (int l = 0; l < 4; l++) {
    Pixel p = PixelAt(-50.0f + 30 * l, 0, 200);
    if (textures[l] == 5)
      ExpectColour(p, 0, 0, 255, "blue layer");
    else
      ExpectColour(p, 0, 255, 0, "green layer");
  }
}

// The drawn window reaches 600 units (12 cells) on each side of the cull
// point: a cull point more than that before the grid (or past its far end)
// draws no cell, one just inside draws the cell; the sky is drawn every time.
TEST_F(LevelDraw, CullPointBeyondReachDrawsOnlyTheSky) {
  Texture sky = MakeSolidTexture(255, 0, 0), green = MakeSolidTexture(0, 255, 0);
  BGTexture = &sky;
  LevelTexture[0] = &green;
  // The sky: a panel above the view's centre, placed around the eye.
  VertexNormal skyVertices[4] = {{-40, 10, 200, 0, 0, -1, 0, 0},
                                 {-40, 40, 200, 0, 0, -1, 0, 1},
                                 {40, 10, 200, 0, 0, -1, 1, 0},
                                 {40, 40, 200, 0, 0, -1, 1, 1}};
  uint16_t skyIndices[6] = {0, 1, 2, 1, 3, 2};
  BGModel = TMF{skyVertices, 4, skyIndices, 6};
  // One cell whose wall stands below the view's centre.
  LevelSource level;
  level.layerCount = 1;
  level.rows = level.columns = 1;
  level.originX = -25;
  level.originZ = 175;
  level.blocks.resize(1);
  AddWall(&level.blocks[0], -40, -40, 40, -10, 200);
  LoadLevel(level);

  // Cull point relative to the grid's origin (the cell spans 0..50 on each axis).
  struct Case {
    float dx, dz;
    bool drawn;
  } cases[] = {
      {-601, 25, false}, {-599, 25, true}, {25, -601, false}, {25, -599, true},
      {651, 25, false},  {649, 25, true},  {25, 651, false},  {25, 649, true},
  };
  for (const Case& c : cases) {
    LookAlongZ();
    CameraCullX = level.originX + c.dx;
    CameraCullZ = level.originZ + c.dz;
    ClearScreen(0xFF000000);
    DrawLevelModel();
    SCOPED_TRACE(testing::Message() << "cull point " << c.dx << ", " << c.dz);
    ExpectColour(PixelAt(0, 25, 200), 255, 0, 0, "sky");
    if (c.drawn)
      ExpectColour(PixelAt(0, -25, 200), 0, 255, 0, "level");
    else
      ExpectColour(PixelAt(0, -25, 200), 0, 0, 0, "level");
  }
}

// A triangle whose three corners lie at the same distance d from the camera
// position takes the fade's alpha at d in every vertex, and blends that much
// white over black. The corners sit on a circle of radius r around the
// camera's foot at depth h, with r² + h² = d² exact in floats.
TEST_F(LevelDraw, VertexColoursFollowTheDistanceFade) {
  struct Case {
    float r, h;
    uint32_t alpha;
  } cases[] = {{360, 480, 255}, {480, 640, 127}, {600, 800, 0}, {900, 1200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << std::sqrt(c.r * c.r + c.h * c.h));
    // Around (0, -r/2, 500) so the view's centre lies inside the triangle.
    LevelSource level;
    level.layerCount = 1;
    level.rows = level.columns = 1;
    level.originX = -25;
    level.originZ = 475;
    level.blocks.resize(1);
    float low = -c.r * 0.5f, high = c.r * 0.5f;
    level.blocks[0].vertices = {
        {-c.r, low, 500, 0, 1, 0, 0, 0}, {0, high, 500, 0, 1, 0, 0, 0}, {c.r, low, 500, 0, 1, 0, 0, 0}};
    level.blocks[0].indices = {0, 1, 2};
    ReleaseLevelModel(&LevelModel);
    LoadLevel(level);

    LookAlongZ();
    CameraPosition = {0, low, 500 - c.h};  // the fade's centre; the eye stays put
    ClearScreen(0xFF000000);
    DrawLevelModel();

    const LCellMesh& m = LevelModel.cells[0][0][0];
    for (int j = 0; j < 3; j++) EXPECT_EQ(m.vertices[j].colour, c.alpha << 24 | 0xFFFFFFu) << "vertex " << j;
    ExpectColour(ReadBackPixel(WIDTH / 2, HEIGHT / 2), (int)c.alpha, (int)c.alpha, (int)c.alpha, "centre");
  }
}
