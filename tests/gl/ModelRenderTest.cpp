// Each baked model drawn alone through the render device, from a few sides,
// against a plain background: it must fill a sensible share of the frame and
// show its outside (the sky its inside). With KELTO_WRITE_RENDERS naming a
// folder, the renders also go there as one composite picture, models.png.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "platform/Drawing.h"
#include "platform/Math.h"

namespace fs = std::filesystem;

namespace {

// Frames are drawn at twice the composite's cell size and averaged down, so
// the pictures have smooth edges without a multisampled window.
constexpr int CELL_W = 256, CELL_H = 192;
constexpr int FRAME_W = 2 * CELL_W, FRAME_H = 2 * CELL_H;
constexpr int GAP = 4;
constexpr int VIEWS = 4;
constexpr uint32_t BACKGROUND = 0xFF303848;  // dark slate, in no model's palette
constexpr float DEGREE = 0.017453293f;

struct View {
  const char* name;
  float yaw;   // degrees the model turns about y (z towards x) before the camera sees it
  float tilt;  // degrees about x (y towards z); negative shows the top
};

struct ModelCase {
  const char* name;
  const char* model;
  Texture** texture;
  const char* texturePath;  // loaded into *texture when InitScreen has not already
  bool reflection;          // the ring: a reflection map instead of its coordinates
  bool specular;            // the player and the ball are drawn with separate specular
  bool sky;                 // seen from its centre, unlit and without depth, as the game draws it
  View views[VIEWS];
};

const View SOLID_VIEWS[VIEWS] = {{"front", 0, 0}, {"side", 90, 0}, {"back", 180, 0}, {"above", 30, -50}};

// The logo is a plate only ever seen from the front, so it is looked at from
// angles around the front instead of from behind.
const ModelCase CASES[] = {
    {"Dravo",
     "Data/Characters/Dravo.tmf",
     &DravoTexture,
     nullptr,
     false,
     true,
     false,
     {SOLID_VIEWS[0], SOLID_VIEWS[1], SOLID_VIEWS[2], SOLID_VIEWS[3]}},
    {"Ball",
     "Data/Characters/Ball.tmf",
     &DravoTexture,
     nullptr,
     false,
     true,
     false,
     {SOLID_VIEWS[0], SOLID_VIEWS[1], SOLID_VIEWS[2], SOLID_VIEWS[3]}},
    {"Ring",
     "Data/Objects/General/Ring.tmf",
     &ObjectTexture[0],
     "Data/Objects/General/Ring.png",
     true,
     false,
     false,
     {{"front", 0, 0}, {"turned", 45, 0}, {"side", 90, 0}, {"above", 30, -50}}},
    {"Spring",
     "Data/Objects/General/Spring.tmf",
     &ObjectTexture[1],
     "Data/Objects/General/Spring.png",
     false,
     false,
     false,
     {SOLID_VIEWS[0], SOLID_VIEWS[1], SOLID_VIEWS[2], SOLID_VIEWS[3]}},
    {"Logo",
     "Data/Title/Logo.tmf",
     &LogoTexture,
     nullptr,
     false,
     false,
     false,
     {{"front", 0, 0}, {"left", -40, 0}, {"right", 40, 0}, {"above", 0, -35}}},
    {"Sky",
     "Data/Levels/TestZone/BG.tmf",
     &BGTexture,
     nullptr,
     false,
     false,
     true,
     {{"front", 0, 0}, {"side", 90, 0}, {"back", 180, 0}, {"up", 0, 60}}},
};
constexpr int CASE_COUNT = sizeof CASES / sizeof CASES[0];

// What one frame left behind.
struct Frame {
  std::vector<uint8_t> rgb;  // FRAME_W x FRAME_H, bottom row first
  std::vector<float> depth;
};

// The camera looks along +z from the origin; the model is turned, then set
// at distance along z. Points are row vectors, so steps compose left to right.
Matrix3D ViewMatrix(const View& view, const float centre[3], float distance) {
  Matrix3D m = Matrix3D::Identity;
  MatrixWorldTranslateXYZ(-centre[0], -centre[1], -centre[2]);
  MatrixMultiply(&m, &MatrixWorld);
  MatrixWorldRotateY(view.yaw * DEGREE);
  MatrixMultiply(&m, &MatrixWorld);
  MatrixWorldRotateZ(view.tilt * DEGREE);
  MatrixMultiply(&m, &MatrixWorld);
  MatrixWorldTranslateXYZ(0, 0, distance);
  MatrixMultiply(&m, &MatrixWorld);
  return m;
}

// The smallest distance at which every vertex, seen from this side, lies
// within `fill` of the frame's half-width and half-height. The device's
// projection divides by z + 1, and its x scale carries the 3:4 aspect.
float FitDistance(const TMF& model, const View& view, const float centre[3], float fill) {
  Matrix3D m = ViewMatrix(view, centre, 0);
  const float cotY = 1.0f / std::tan(22.5f * DEGREE);
  const float cotX = cotY * 0.75f;
  float distance = 0;
  for (int i = 0; i < model.vertexCount; i++) {
    const VertexNormal& v = model.vertices[i];
    float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    distance = std::fmax(distance, std::fabs(x) * cotX / fill - z - 1);
    distance = std::fmax(distance, std::fabs(y) * cotY / fill - z - 1);
    distance = std::fmax(distance, 2 - z);  // well past the near plane
  }
  return distance;
}

void DrawCase(const ModelCase& c, const TMF& model, const Matrix3D& view) {
  Matrix3D camera = view;
  SetRenderTransform(TRANSFORM_VIEW, &camera);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  SetRenderMaterial(&RenderMaterial);
  SetRenderState(RENDER_LIGHTING, c.sky ? 0 : 1);
  SetRenderState(RENDER_ZENABLE, c.sky ? 0 : 1);
  SetRenderState(RENDER_SPECULAR, c.specular ? 1 : 0);
  SetRenderTexture(0, *c.texture);
  if (c.reflection) SetRenderTextureStageState(0, TSS_TEXCOORDGEN, TEXGEN_REFLECTION);
  DrawFace(FVF_NORMAL, model.vertices, model.vertexCount, model.indices, model.indexCount);
  SetRenderTextureStageState(0, TSS_TEXCOORDGEN, 0);
  SetRenderState(RENDER_SPECULAR, 0);
}

Frame RenderFrame(const ModelCase& c, const TMF& model, const Matrix3D& view) {
  ClearScreen(BACKGROUND);
  DrawCase(c, model, view);
  glFinish();
  Frame frame;
  frame.rgb.resize((size_t)FRAME_W * FRAME_H * 3);
  frame.depth.resize((size_t)FRAME_W * FRAME_H);
  glReadPixels(0, 0, FRAME_W, FRAME_H, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
  glReadPixels(0, 0, FRAME_W, FRAME_H, GL_DEPTH_COMPONENT, GL_FLOAT, frame.depth.data());
  return frame;
}

bool IsBackground(const uint8_t* p) {
  const int bg[3] = {int(BACKGROUND >> 16 & 0xFF), int(BACKGROUND >> 8 & 0xFF), int(BACKGROUND & 0xFF)};
  for (int k = 0; k < 3; k++)
    if (std::abs(p[k] - bg[k]) > 3) return false;
  return true;
}

float CoveredShare(const Frame& frame) {
  size_t covered = 0;
  for (size_t i = 0; i < frame.depth.size(); i++) covered += !IsBackground(&frame.rgb[i * 3]);
  return float(covered) / float(frame.depth.size());
}

// Share of the drawn pixels behind which a face the device culls lies in
// front of the face it shows. From outside a closed surface the first face a
// sight line meets faces the eye, so this is near 0 when front faces are
// wound the way the device expects, and near 1 when they are wound inside out.
float HiddenInFrontShare(const Frame& shown, const Frame& culled) {
  size_t drawn = 0, wrong = 0;
  for (size_t i = 0; i < shown.depth.size(); i++) {
    if (IsBackground(&shown.rgb[i * 3])) continue;
    drawn++;
    wrong += culled.depth[i] < shown.depth[i] - 1e-5f;
  }
  return drawn ? float(wrong) / float(drawn) : 0.0f;
}

// Box-averages a frame down to a cell of the composite, top row first.
void PlaceInComposite(const Frame& frame, std::vector<uint8_t>* composite, int compositeW, int column, int row) {
  int left = GAP + column * (CELL_W + GAP), top = GAP + row * (CELL_H + GAP);
  for (int y = 0; y < CELL_H; y++)
    for (int x = 0; x < CELL_W; x++)
      for (int k = 0; k < 3; k++) {
        int sum = 0;
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++) {
            int fy = FRAME_H - 1 - (2 * y + dy);
            sum += frame.rgb[((size_t)fy * FRAME_W + 2 * x + dx) * 3 + k];
          }
        (*composite)[((size_t)(top + y) * compositeW + left + x) * 3 + k] = uint8_t((sum + 2) / 4);
      }
}

class ModelRender : public ::testing::Test {
 protected:
  std::string renders;  // the folder for the composite, empty when none is asked for

  void SetUp() override {
    // The folder is made absolute before the test moves into the run folder.
    if (const char* dir = std::getenv("KELTO_WRITE_RENDERS")) renders = fs::absolute(dir).string();
    // The baked data is read the way the game reads it: from its run folder.
    ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
    ASSERT_TRUE(OpenTestGLWindow(FRAME_W, FRAME_H)) << SDL_GetError();
    SCREEN_XSIZE = 320;  // the device's 3:4 projection, matching the frame
    ASSERT_TRUE(InitScreen());
  }
  void TearDown() override { CloseTestGLWindow(); }
};

}  // namespace

// Every model fills between 3% and 90% of the frame from each side (the sky,
// seen from its centre, nearly all of it), and what shows is the outside: the
// faces the device culls never lie in front of those it draws (for the sky,
// they would show nothing). An empty model, a missing file, a model wound
// inside out or a sky cut off by the far plane fails here.
TEST_F(ModelRender, EachModelFillsItsFrameAndShowsItsOutside) {
  int compositeW = GAP + VIEWS * (CELL_W + GAP), compositeH = GAP + CASE_COUNT * (CELL_H + GAP);
  std::vector<uint8_t> composite((size_t)compositeW * compositeH * 3, 0xFF);

  for (int row = 0; row < CASE_COUNT; row++) {
    const ModelCase& c = CASES[row];
    SCOPED_TRACE(c.name);
    if (c.texturePath) LoadTexture(c.texture, c.texturePath, false);
    ASSERT_NE(*c.texture, nullptr) << "no texture for " << c.name;
    TMF model = {};
    LoadModel(&model, c.model);
    ASSERT_GT(model.indexCount, 0) << c.model << " is missing or empty";

    // The camera aims at the middle of the model's bounding box, from one
    // distance per model so that its four pictures share a scale: the nearest
    // that frames every vertex from every side.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < model.vertexCount; i++) {
      const float p[3] = {model.vertices[i].x, model.vertices[i].y, model.vertices[i].z};
      for (int k = 0; k < 3; k++) low[k] = std::fmin(low[k], p[k]), high[k] = std::fmax(high[k], p[k]);
    }
    float centre[3] = {0, 0, 0};  // the sky is drawn around the eye: its origin
    if (!c.sky)
      for (int k = 0; k < 3; k++) centre[k] = (low[k] + high[k]) / 2;
    float distance = 0;
    if (!c.sky)
      for (const View& v : c.views) distance = std::fmax(distance, FitDistance(model, v, centre, 0.85f));

    for (int column = 0; column < VIEWS; column++) {
      const View& v = c.views[column];
      SCOPED_TRACE(v.name);
      Matrix3D view = ViewMatrix(v, centre, distance);
      Frame shown = RenderFrame(c, model, view);
      // The same with the device's culling turned around: only the faces it drops.
      glCullFace(GL_BACK);
      Frame culled = RenderFrame(c, model, view);
      glCullFace(GL_FRONT);

      float share = CoveredShare(shown);
      if (c.sky) {
        EXPECT_GT(share, 0.97f);
        EXPECT_LT(CoveredShare(culled), 0.03f);
      } else {
        EXPECT_GT(share, 0.03f);
        EXPECT_LT(share, 0.90f);
        EXPECT_LT(HiddenInFrontShare(shown, culled), 0.02f);
      }
      PlaceInComposite(shown, &composite, compositeW, column, row);
    }
    ReleaseModel(&model);
  }

  if (!renders.empty()) {
    fs::create_directories(renders);
    std::string path = renders + "/models.png";
    EXPECT_TRUE(WriteTestPng(path, compositeW, compositeH, 3, composite.data())) << path;
  }
}
