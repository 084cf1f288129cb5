// The cull against the GL itself: every triangle it leaves out must be one
// the GL draws no fragment of, and the pictures with and without it must be
// the same. The triangles are of every size down to specks and slivers,
// both facings, far from the world's origin as the level's are, where the
// GL's rounding is largest.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/TriangleCull.h"
#include "world/Level.h"

namespace {

const int WIDTH = 640, HEIGHT = 480;
// Where the eye looks from: level-sized coordinates.
const Vector3D EYE = {2100, 45, 1900}, TARGET = {2500, 0, 2700};

struct Random {
  uint32_t state;
  float Next() {  // 0 to 1
    state = state * 1664525u + 1013904223u;
    return (float)(state >> 8) / 16777216.0f;
  }
};

// count triangles, three vertices each, around points from a few units to
// past the far plane ahead of the eye, spread wider than the view; sizes
// from a thousandth of a unit to ten units, and a third of them slivers.
std::vector<VertexColour> MakeTriangles(int count, uint32_t seed) {
  Random random = {seed};
  std::vector<VertexColour> vertices;
  float fx = TARGET.x - EYE.x, fz = TARGET.z - EYE.z;
  float length = std::sqrt(fx * fx + fz * fz);
  fx /= length, fz /= length;
  for (int i = 0; i < count; i++) {
    float distance = 3 + 1050 * random.Next() * random.Next();
    float side = (random.Next() - 0.5f) * 1.2f * distance;
    float height = (random.Next() - 0.7f) * 0.8f * distance;
    Vector3D centre = {EYE.x + fx * distance - fz * side, EYE.y + height, EYE.z + fz * distance + fx * side};
    float size = 0.001f * std::pow(10000.0f, random.Next());
    Vector3D corner[3];
    for (int k = 0; k < 3; k++)
      corner[k] = {centre.x + size * (random.Next() - 0.5f), centre.y + size * (random.Next() - 0.5f),
                   centre.z + size * (random.Next() - 0.5f)};
    if (random.Next() < 0.33f) {
      // Close to the line between the first two corners.
      float t = random.Next(), lift = 0.01f * random.Next();
      corner[2] = {corner[0].x + t * (corner[1].x - corner[0].x) + lift * size,
                   corner[0].y + t * (corner[1].y - corner[0].y) + lift * size,
                   corner[0].z + t * (corner[1].z - corner[0].z)};
    }
    uint32_t colour = 0xFF000000u | (random.state & 0xFFFFFFu);
    for (const Vector3D& c : corner) vertices.push_back({c.x, c.y, c.z, 0, colour, 0, 0, 0});
  }
  return vertices;
}

std::vector<uint16_t> CountUp(int count) {
  std::vector<uint16_t> indices(count);
  for (int i = 0; i < count; i++) indices[i] = (uint16_t)i;
  return indices;
}

class TriangleCullGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
    SCREEN_XSIZE = 320;
    ASSERT_TRUE(InitScreen());
    UpdateCamera(TARGET.x, TARGET.y, TARGET.z, EYE.x, EYE.y, EYE.z, 0);
    SetSceneRenderProperties(SCENE_3D);
    SetRenderState(RENDER_LIGHTING, 0);
    SetRenderTexture(0, nullptr);
  }
  void TearDown() override {
    DrawEveryTriangle = false;
    CloseTestGLWindow();
  }

  // The samples the GL draws of the given triangles, every fragment counted.
  GLuint CountSamples(const std::vector<VertexColour>& vertices, const std::vector<uint16_t>& indices) {
    if (indices.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(VertexColour), &vertices[0].x);
    GLuint query = 0, samples = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, indices.data());
    glEndQuery(GL_SAMPLES_PASSED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    glEnable(GL_DEPTH_TEST);
    return samples;
  }
};

// Under each set-up the game may draw in, the triangles the cull drops give
// the GL no sample at all, drawn together; and it drops a good share of
// these triangles, so that the test is not passed by dropping none.
TEST_F(TriangleCullGL, DroppedTrianglesGiveTheGLNoFragment) {
  const struct SetUp {
    const char* what;
    void (*set)();
    void (*unset)();
  } setUps[] = {
      {"the game's culling", [] {}, [] {}},
      {"no culling", [] { glDisable(GL_CULL_FACE); }, [] { glEnable(GL_CULL_FACE); }},
      {"back faces culled, clockwise in front",
       [] {
         glCullFace(GL_BACK);
         glFrontFace(GL_CW);
       },
       [] {
         glCullFace(GL_FRONT);
         glFrontFace(GL_CCW);
       }},
      {"a scissor box",
       [] {
         glEnable(GL_SCISSOR_TEST);
         glScissor(101, 77, 333, 211);
       },
       [] { glDisable(GL_SCISSOR_TEST); }},
      {"a viewport off the origin", [] { glViewport(37, 23, 511, 389); }, [] { glViewport(0, 0, WIDTH, HEIGHT); }},
  };
  const int count = 20000;
  std::vector<VertexColour> vertices = MakeTriangles(count, 2027);
  std::vector<uint16_t> all = CountUp(3 * count);
  std::vector<CullPoint> points(3 * count);
  for (const SetUp& s : setUps) {
    SCOPED_TRACE(s.what);
    s.set();
    CullView view;
    ASSERT_TRUE(ReadCullView(&view, &MatrixView.m[0][0], &MatrixIdentity.m[0][0]));
    ProjectCullPoints(view, vertices.data(), sizeof(VertexColour), 3 * count, points.data());
    std::vector<uint16_t> kept, dropped;
    for (int i = 0; i < 3 * count; i += 3) {
      bool seen = IsTriangleSeen(view, points[i], points[i + 1], points[i + 2]);
      for (int k = 0; k < 3; k++) (seen ? kept : dropped).push_back((uint16_t)(i + k));
    }
    EXPECT_EQ(CountSamples(vertices, dropped), 0u);
    EXPECT_GT(CountSamples(vertices, kept), 0u);
    EXPECT_GT(dropped.size(), all.size() / 3) << "too few dropped to tell";
    s.unset();
  }
}

// DrawFace leaves them out and the picture, depth included, stays the same:
// drawn blended and depth-tested, every triangle against the cull's.
TEST_F(TriangleCullGL, DrawFaceGivesThePictureOfEveryTriangle) {
  const int count = 20000;
  std::vector<VertexColour> vertices = MakeTriangles(count, 5);
  for (size_t i = 0; i < vertices.size(); i++) vertices[i].colour = (vertices[i].colour & 0xFFFFFF) | 0x90000000u;
  std::vector<uint16_t> indices = CountUp(3 * count);
  RgbaFrame frames[2];
  std::vector<float> depths[2];
  for (int every = 0; every < 2; every++) {
    DrawEveryTriangle = every == 1;
    ClearScreen(0xFF203040);
    DrawFace(FVF_COLOUR, vertices.data(), (int)vertices.size(), indices.data(), (int)indices.size());
    frames[every] = ReadBackFrame(WIDTH, HEIGHT);
    depths[every].resize(WIDTH * HEIGHT);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_DEPTH_COMPONENT, GL_FLOAT, depths[every].data());
  }
  EXPECT_TRUE(frames[0] == frames[1]);
  EXPECT_TRUE(depths[0] == depths[1]);
  int drawn = 0;
  for (float d : depths[1]) drawn += d < 1;
  EXPECT_GT(drawn, WIDTH * HEIGHT / 20) << "too little drawn to tell";
}

// Where a fragment is not a pixel centre's alone, the cull steps aside.
TEST_F(TriangleCullGL, OtherRasterisingDropsNothing) {
  CullView view;
  EXPECT_TRUE(ReadCullView(&view, &MatrixView.m[0][0], &MatrixIdentity.m[0][0]));
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  EXPECT_FALSE(ReadCullView(&view, &MatrixView.m[0][0], &MatrixIdentity.m[0][0])) << "outlines";
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_SMOOTH);
  EXPECT_FALSE(ReadCullView(&view, &MatrixView.m[0][0], &MatrixIdentity.m[0][0])) << "smoothed polygons";
  glDisable(GL_POLYGON_SMOOTH);
  DrawEveryTriangle = true;
  EXPECT_FALSE(ReadCullView(&view, &MatrixView.m[0][0], &MatrixIdentity.m[0][0])) << "every triangle asked for";
}

}  // namespace
