/*
 * Checks the drawing layer against a real GL context: a test drives the layer's setters and draw
 * calls, then asks GL for the resulting state or reads a pixel back. The fixture opens a 640 x 480
 * window and runs InitScreen first, so a test starts from the device state that InitScreen leaves.
 * Pixel tests mostly call SetSceneRenderProperties(0), which makes both transforms identity, so
 * vertex coordinates run from -1 to 1 across the window and pixel (320, 240) is the centre.
 * Matrices, materials and texture slots are globals shared with the layer, so a test that fills a
 * slot has to empty it again.
 */
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Math.h"

namespace {

const float HALF_PI = 1.5707963f;

class DrawingTest : public ::testing::Test {
 protected:
  // InitScreen makes GL calls, so the window and its context must exist first. A failed assertion
  // here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(640, 480)) << SDL_GetError();
    ASSERT_TRUE(InitScreen());
  }
  void TearDown() override { CloseTestGLWindow(); }
};

// GL returns the matrix column by column, while Matrix3D keeps a translation in its last row, so
// both have the same order in memory and no transpose is needed. Entry 14, for example, is
// compared with m[3][2], the z translation.
void ExpectGLMatrix(GLenum which, const Matrix3D& expected, float tolerance = 1e-6f) {
  float m[16];
  glGetFloatv(which, m);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected.m[i / 4][i % 4], tolerance) << "entry " << i / 4 << i % 4;
}

// The array must hold at least as many floats as the list; anything beyond the list is not
// compared. The message uses i - 1 because i has already moved on by then.
void ExpectFloats(const float* actual, std::initializer_list<float> expected, float tol = 1e-6f) {
  int i = 0;
  for (float e : expected) EXPECT_NEAR(actual[i++], e, tol) << "component " << i - 1;
}

// The default tolerance of 0 asks for exact bytes, which suits clears and opaque colours. Blended
// or lit results need 1 or 2 for rounding. Alpha is not compared.
void ExpectPixelNear(Pixel p, int r, int g, int b, int tolerance = 0) {
  EXPECT_NEAR(p.r, r, tolerance);
  EXPECT_NEAR(p.g, g, tolerance);
  EXPECT_NEAR(p.b, b, tolerance);
}

// Both matrices are taken by value, so the multiplication overwrites a local copy and the caller's
// globals stay intact. The order matters: callers pass the world first, then the view.
Matrix3D Product(Matrix3D a, Matrix3D b) {
  MatrixMultiply(&a, &b);
  return a;
}

// A triangle of coloured vertices, in the order given.
void DrawColourTriangle(const float (&xyz)[3][3], uint32_t colour) {
  VertexColour v[3];
  // The corners keep the caller's order and the indices run 0, 1, 2, so the winding that culling
  // sees is the one passed in.
  for (int i = 0; i < 3; i++) v[i] = {xyz[i][0], xyz[i][1], xyz[i][2], 0, colour, 0, 0.0f, 0.0f};
  uint16_t indices[3] = {0, 1, 2};
  DrawFace(FVF_COLOUR, v, 3, indices, 3);
}

// Clockwise on screen: bottom left, top, bottom right (y up).
const float CLOCKWISE[3][3] = {{-0.5f, -0.5f, 0}, {0, 0.5f, 0}, {0.5f, -0.5f, 0}};
// The same three corners with the last two swapped, so both triangles cover the window's centre
// and differ in winding alone.
const float COUNTER_CLOCKWISE[3][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};

TEST_F(DrawingTest, InitScreenSetsUpTheDevice) {
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint value = 0;
  // Counter-clockwise faces count as front and the front is culled, so clockwise triangles are the
  // ones that get drawn.
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_FRONT);
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);

  Matrix3D projection = {};
  // 1.8106600 is 2.4142134 x 480 / 640, which makes a unit equally long across and down in a 4:3
  // window. With m[2][3] and m[3][3] both 1, w comes out as z + 1.
  projection.m[0][0] = 1.8106600f;
  projection.m[1][1] = 2.4142134f;
  projection.m[2][2] = 1.0010010f;
  projection.m[2][3] = 1.0f;
  projection.m[3][2] = -1.0010010f;
  projection.m[3][3] = 1.0f;
  ExpectGLMatrix(GL_PROJECTION_MATRIX, projection);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Matrix3D::Identity);
  // The projection is left as the current matrix, so a direct GL matrix call made next would
  // change it, not the modelview.
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_PROJECTION);

  float v[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  ExpectFloats(v, {0.8f, 0.8f, 0.8f, 0});
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
  ExpectFloats(v, {1, 1, 1, 0});
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  ExpectFloats(v, {0.45f, 0.45f, 0.45f, 0});
  // The fourth component 0 marks a directional light: the first three point towards it, here from
  // above.
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  ExpectFloats(v, {0, 0.9f, -0.1f, 0});
  // GL's own default is 0.2 grey. With black here, ambient light comes from the lights alone,
  // which the 0.45 shading in the lighting test below relies on.
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
  ExpectFloats(v, {0, 0, 0, 1});
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &value);
  EXPECT_EQ(value, 1);

  for (GLenum cap : {GL_LIGHT0, GL_LIGHTING, GL_DEPTH_TEST, GL_DITHER, GL_BLEND, GL_ALPHA_TEST})
    EXPECT_TRUE(glIsEnabled(cap)) << "capability " << cap;
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
  EXPECT_EQ(value, GL_GEQUAL);
  // With "greater or equal" and a reference of 0 every fragment passes, so the enabled alpha test
  // discards nothing until the reference is raised.
  glGetFloatv(GL_ALPHA_TEST_REF, v);
  EXPECT_EQ(v[0], 0.0f);

  // GL's default texture took the filters, not the textures loaded later.
  glBindTexture(GL_TEXTURE_2D, 0);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);

  ExpectFloats(RenderMaterial.specular, {0.25f, 0.25f, 1, 0.25f});
  EXPECT_EQ(RenderMaterial.power, 80.0f);
  for (int i = 0; i < 16; i++) EXPECT_EQ(MatrixView.m[i / 4][i % 4], MatrixIdentity.m[i / 4][i % 4]);
}

TEST_F(DrawingTest, ClearScreenTakesPackedColours) {
  const struct {
    // Colours are packed as 0xAARRGGBB: 0x80FF4010 gives alpha 128, red 255, green 64, blue 16,
    // while plain 190 is blue alone with alpha 0.
    uint32_t colour;
    int r, g, b;
    float alpha;
  } cases[] = {
      {190, 0, 0, 190, 0.0f},
      {0, 0, 0, 0, 0.0f},
      {0x80FF4010u, 255, 64, 16, 128 / 255.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    ClearScreen(c.colour);
    ExpectPixelNear(ReadBackPixel(320, 240), c.r, c.g, c.b);
    float clear[4];
    // ExpectPixelNear leaves alpha out, so alpha is checked on the clear value GL stores.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[3], c.alpha, 1e-6f);
  }
  float depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0f);
}

TEST_F(DrawingTest, FadeBlendsOverTheWholeViewport) {
  SetSceneRenderProperties(0);
  ClearScreen(0);
  SetFade(1, 1, 1, 0.9f);
  // White at alpha 0.9 over black is 0.9 x 255 = 229.5, hence the tolerance of 1. The corner
  // pixels show that the fade reaches the window's edges.
  for (auto xy : {std::pair<int, int>{0, 0}, {639, 479}, {320, 240}, {0, 479}})
    ExpectPixelNear(ReadBackPixel(xy.first, xy.second), 229, 229, 229, 1);

  ClearScreen(0xFFFFFFFFu);
  SetFade(0, 0, 0, 1);
  ExpectPixelNear(ReadBackPixel(320, 240), 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// GL takes both blend factors in one call, and likewise the alpha function with its reference. The
// layer sets them one at a time, so it has to remember the other half; changing one must not reset
// its partner.
TEST_F(DrawingTest, BlendAndAlphaTestHalvesAreShadowed) {
  GLint src = 0, dst = 0, func = 0;
  float ref = 0;
  auto read = [&] {
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  };
  SetRenderState(RENDER_DESTBLEND, 1);
  read();
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ZERO);
  SetRenderState(RENDER_SRCBLEND, 3);  // no such factor: the stored pair stays
  read();
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ZERO);
  SetRenderState(RENDER_SRCBLEND, 2);
  read();
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ZERO);

  SetRenderState(RENDER_ALPHAREF, 128);
  read();
  EXPECT_NEAR(ref, 0.502f, 0.001f);
  EXPECT_EQ(func, GL_GEQUAL);
  SetRenderState(RENDER_ALPHAFUNC, 5);
  read();
  EXPECT_EQ(func, GL_GREATER);
  EXPECT_NEAR(ref, 0.502f, 0.001f);

  // The test really culls: a fade below the reference leaves the picture.
  SetRenderState(RENDER_SRCBLEND, 5);
  // Brings alpha blending back. With the factors ONE and ZERO left from above, the 0.6 fade would
  // read 255 and not 153.
  SetRenderState(RENDER_DESTBLEND, 6);
  SetSceneRenderProperties(0);
  ClearScreen(0);
  // Alpha 0.4 is 102 of 255, below the reference of 128, so the fade is discarded. Alpha 0.6 is
  // 153 and passes.
  SetFade(1, 1, 1, 0.4f);
  ExpectPixelNear(ReadBackPixel(320, 240), 0, 0, 0);
  SetFade(1, 1, 1, 0.6f);
  ExpectPixelNear(ReadBackPixel(320, 240), 153, 153, 153, 1);
}

TEST_F(DrawingTest, WorldAndViewAreKeptApartAndComposedWorldFirst) {
  // These builders leave their result in MatrixWorld and replace what was there, so each matrix is
  // copied out before the next call.
  MatrixWorldTranslateXYZ(1, 2, 3);
  Matrix3D world = MatrixWorld;
  MatrixWorldRotateY(0.5f);
  Matrix3D view = MatrixWorld;
  MatrixWorldRotateZ(-0.25f);
  Matrix3D view2 = MatrixWorld;

  SetRenderTransform(TRANSFORM_WORLD, &world);
  SetRenderTransform(TRANSFORM_VIEW, &view);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Product(world, view));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);

  // A new view keeps the world, and the matrix is copied, not kept.
  SetRenderTransform(TRANSFORM_VIEW, &view2);
  // Spoils the caller's matrix after it was set. A layer that had kept the pointer would show the
  // 99 as soon as a new world is composed with the view. The next line rebuilds the true view for
  // comparison.
  view2.m[3][0] = 99.0f;
  MatrixWorldRotateZ(-0.25f);
  Matrix3D view2Copy = MatrixWorld;
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Product(world, view2Copy));

  // A new world keeps the view; the Set builders load the world too.
  MatrixWorldSetTranslateXYZ(-4, 5, 6);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Product(MatrixWorld, view2Copy));
  MatrixWorldSetRotateX(0.3f);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Product(MatrixWorld, view2Copy));

  // The projection leaves the modelview alone and stays the current mode.
  Matrix3D modelview = Product(MatrixWorld, view2Copy);
  // Any recognisable matrix will do as a projection here, so the world copy is reused.
  SetRenderTransform(TRANSFORM_PROJECTION, &world);
  ExpectGLMatrix(GL_PROJECTION_MATRIX, world);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, modelview);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
}

TEST_F(DrawingTest, ColourVerticesAreDrawnUnlitAndLeaveLightingAsFound) {
  SetSceneRenderProperties(0);
  for (bool lit : {true, false}) {
    SCOPED_TRACE(lit);
    SetRenderState(RENDER_LIGHTING, lit);
    ClearScreen(0);
    // Bytes B, G, R, A in memory: the colour must come out as packed.
    DrawColourTriangle(CLOCKWISE, 0xFF10C080u);
    ExpectPixelNear(ReadBackPixel(320, 240), 0x10, 0xC0, 0x80);
    // Drawing has to suspend lighting for these vertices and then put back the caller's setting,
    // whether that was on or off.
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit ? GL_TRUE : GL_FALSE);
  }
}

TEST_F(DrawingTest, ClockwiseTrianglesAreDrawnAndCounterClockwiseOnesCulled) {
  SetSceneRenderProperties(0);
  ClearScreen(0);
  // The culled triangle goes first, while the centre is still black; after the white one its
  // absence could not be seen.
  DrawColourTriangle(COUNTER_CLOCKWISE, 0xFFFFFFFFu);
  ExpectPixelNear(ReadBackPixel(320, 240), 0, 0, 0);
  DrawColourTriangle(CLOCKWISE, 0xFFFFFFFFu);
  ExpectPixelNear(ReadBackPixel(320, 240), 255, 255, 255);
}

TEST_F(DrawingTest, NormalVerticesTakeTheMaterialAndTheLight) {
  SetSceneRenderProperties(0);
  // Only the normal's y varies, so the same triangle can face towards the light or away from it.
  auto draw = [](float ny) {
    VertexNormal v[3] = {
        {-0.5f, -0.5f, 0, 0, ny, 0, 0, 0}, {0, 0.5f, 0, 0, ny, 0, 0, 0}, {0.5f, -0.5f, 0, 0, ny, 0, 0, 0}};
    uint16_t indices[3] = {0, 1, 2};
    DrawFace(FVF_NORMAL, v, 3, indices, 3);
  };
  // A copy, so the shared RenderMaterial stays as it was and can be set again for the lit half.
  Material material = RenderMaterial;
  material.diffuse[0] = 0.2f;
  material.diffuse[1] = 0.4f;
  material.diffuse[2] = 0.6f;
  SetRenderMaterial(&material);
  ClearScreen(0);
  draw(1);
  // Without lighting the material's diffuse colour is used flat: 0.2, 0.4 and 0.6 of 255 are 51,
  // 102 and 153.
  ExpectPixelNear(ReadBackPixel(320, 240), 51, 102, 153, 1);

  // Lit by light 0 from above: a face turned up is bright, one turned down
  // gets the light's ambient part alone (0.45 of the ambient material).
  SetRenderMaterial(&RenderMaterial);
  // Has to follow SetSceneRenderProperties(0), which turns lighting off.
  SetRenderState(RENDER_LIGHTING, 1);
  ClearScreen(0);
  draw(-1);
  // 0.45 x 255 is 114.75. The brighter triangle drawn next replaces this one at the same depth
  // because the depth test is off.
  ExpectPixelNear(ReadBackPixel(320, 240), 115, 115, 115, 2);
  draw(1);
  Pixel up = ReadBackPixel(320, 240);
  EXPECT_EQ(up.r, 255);
  EXPECT_EQ(up.g, 255);
}

TEST_F(DrawingTest, DrawFaceIgnoresEmptyInput) {
  SetSceneRenderProperties(0);
  // The vertex array serves as the marker: switched off beforehand, it must still be off after the
  // calls, which shows that none of them got as far as setting up a draw. The cases are null
  // vertices, null indices, no vertices, a negative index count and an unknown format.
  glDisableClientState(GL_VERTEX_ARRAY);
  VertexColour v[3] = {};
  uint16_t indices[3] = {0, 1, 2};
  DrawFace(FVF_COLOUR, nullptr, 3, indices, 3);
  DrawFace(FVF_COLOUR, v, 3, nullptr, 3);
  DrawFace(FVF_COLOUR, v, 0, indices, 3);
  DrawFace(FVF_COLOUR, v, 3, indices, -3);
  DrawFace((RenderFVF)7, v, 3, indices, 3);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(DrawingTest, LightPositionOnlyForDirectionalLightsThroughTheModelview) {
  Light light = {};
  light.type = 1;
  light.diffuse[0] = 0.3f;
  light.direction[0] = 1.0f;
  SetRenderLight(0, &light);
  float v[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  ExpectFloats(v, {0.3f, 0, 0, 0});
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  // A light of type 1 still passes on its colours, but the position remains the one InitScreen
  // set.
  ExpectFloats(v, {0, 0.9f, -0.1f, 0});

  // A view turning x towards y carries the direction with it.
  MatrixWorldRotateX(HALF_PI);
  SetRenderTransform(TRANSFORM_VIEW, &MatrixWorld);
  light.type = 3;
  // For type 3 the position is the direction reversed: (-1, 0, 0) becomes (1, 0, 0), which GL
  // turns by the current modelview into (0, 1, 0). The view must therefore be loaded before the
  // light is set.
  light.direction[0] = -1.0f;
  SetRenderLight(2, &light);
  glGetLightfv(GL_LIGHT2, GL_POSITION, v);
  ExpectFloats(v, {0, 1, 0, 0}, 1e-5f);

  EnableLight(2, true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  EnableLight(2, false);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
}

TEST_F(DrawingTest, DepthUnderTheDeviceProjection) {
  SetSceneRenderProperties(1);
  for (float depth : {1500.0f, 2500.0f}) {
    SCOPED_TRACE(depth);
    ClearScreen(0);
    const float far[3][3] = {{-500, -500, depth}, {0, 500, depth}, {500, -500, depth}};
    DrawColourTriangle(far, 0xFFFFFFFFu);
    ExpectPixelNear(ReadBackPixel(320, 240), depth < 2000 ? 255 : 0, depth < 2000 ? 255 : 0, depth < 2000 ? 255 : 0);
  }
}

TEST_F(DrawingTest, SceneRenderPropertiesSwitchTransformsAndStates) {
  MatrixWorldRotateY(0.7f);
  MatrixView = MatrixWorld;
  // Switched on first, so that the single-colour check below proves that entering mode 1 turns it
  // off again.
  SetRenderState(RENDER_SPECULAR, 1);
  SetSceneRenderProperties(1);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, MatrixView);
  ExpectGLMatrix(GL_PROJECTION_MATRIX, MatrixProjection);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLint control = 0;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(control, GL_SINGLE_COLOR);

  SetSceneRenderProperties(0);
  ExpectGLMatrix(GL_MODELVIEW_MATRIX, Matrix3D::Identity);
  ExpectGLMatrix(GL_PROJECTION_MATRIX, Matrix3D::Identity);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  // Modes 3 and 2 switch the depth test on and off and leave the identity transforms of mode 0 in
  // place. The unknown mode 9 changes nothing.
  SetSceneRenderProperties(3);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  ExpectGLMatrix(GL_PROJECTION_MATRIX, Matrix3D::Identity);
  SetSceneRenderProperties(2);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  SetSceneRenderProperties(9);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(DrawingTest, RenderStatesSwitchTheirCapability) {
  const struct {
    RenderState state;
    GLenum cap;
  } cases[] = {
      {RENDER_LIGHTING, GL_LIGHTING},    {RENDER_ZENABLE, GL_DEPTH_TEST}, {RENDER_ALPHABLEND, GL_BLEND},
      {RENDER_ALPHATEST, GL_ALPHA_TEST}, {RENDER_DITHER, GL_DITHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // InitScreen enabled all five capabilities, so switching off comes first to show a change. The
    // value 2 shows that any nonzero value means on, not just 1.
    SetRenderState(c.state, 0);
    EXPECT_FALSE(glIsEnabled(c.cap));
    SetRenderState(c.state, 2);
    EXPECT_TRUE(glIsEnabled(c.cap));
  }
  GLint hint = 0;
  SetRenderState(RENDER_PERSPECTIVE, 1);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
  EXPECT_EQ(hint, GL_NICEST);
  SetRenderState(RENDER_PERSPECTIVE, 0);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
  EXPECT_EQ(hint, GL_FASTEST);
  SetRenderState(RENDER_SPECULAR, 1);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &hint);
  EXPECT_EQ(hint, GL_SEPARATE_SPECULAR_COLOR);
  SetRenderState((RenderState)11, 0);  // no such state
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A real GL texture in a heap record, as the loader makes them.
Texture* MakeTexture() {
  Texture* t = new Texture{nullptr, 0, 1, 1};
  glGenTextures(1, &t->id);
  glBindTexture(GL_TEXTURE_2D, t->id);
  const uint8_t pixel[4] = {255, 0, 0, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // Unbinds the texture, so a binding seen later in a test comes from SetRenderTexture and is not
  // left over from here.
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

TEST_F(DrawingTest, TextureStageStatesReachTheBoundTexture) {
  Texture* t = MakeTexture();
  // Filter states are stored in whichever texture is bound, so this has to come before the stage
  // states.
  SetRenderTexture(0, t);
  GLint value = 0;
  const struct {
    int texgen;
    GLint mode;
  } texgens[] = {
      {TEXGEN_NORMAL, GL_NORMAL_MAP}, {TEXGEN_POSITION, GL_OBJECT_LINEAR}, {TEXGEN_REFLECTION, GL_REFLECTION_MAP}};
  for (const auto& c : texgens) {
    SetRenderTextureStageState(0, TSS_TEXCOORDGEN, c.texgen);
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, c.mode);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, c.mode);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
  }
  SetRenderTextureStageState(0, TSS_TEXCOORDGEN, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

  // GL has no separate mipmap filter: TSS_MIPFILTER and TSS_MINFILTER both write
  // GL_TEXTURE_MIN_FILTER, and the later call wins. The rows therefore run in order on one
  // texture, the last one taking the mipmap filter away again.
  const struct {
    TextureStageState state;
    int value;
    GLenum param;
    GLint expected;
  } filters[] = {
      {TSS_MINFILTER, 1, GL_TEXTURE_MIN_FILTER, GL_NEAREST},
      {TSS_MINFILTER, 2, GL_TEXTURE_MIN_FILTER, GL_LINEAR},
      {TSS_MAGFILTER, 1, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
      {TSS_MAGFILTER, 0, GL_TEXTURE_MAG_FILTER, GL_LINEAR},
      {TSS_MIPFILTER, 2, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
      {TSS_MIPFILTER, 1, GL_TEXTURE_MIN_FILTER, GL_LINEAR},
  };
  for (const auto& c : filters) {
    SetRenderTextureStageState(0, c.state, c.value);
    glGetTexParameteriv(GL_TEXTURE_2D, c.param, &value);
    EXPECT_EQ(value, c.expected) << "state " << c.state << " value " << c.value;
  }
  delete t;
}

TEST_F(DrawingTest, SetRenderTextureBindsOnlyLiveTextures) {
  Texture* t = MakeTexture();
  GLint bound = 0;
  SetRenderTexture(0, t);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, t->id);

  SetRenderTexture(0, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);

  // Release sets the id to 0, so the name is saved first to ask GL whether the texture is gone. A
  // released record then behaves like a null one and switches texturing off.
  GLuint name = t->id;
  t->Release();
  EXPECT_EQ(t->id, 0u);
  EXPECT_FALSE(glIsTexture(name));
  SetRenderTexture(0, t);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  t->Release();  // name 0: GL ignores it
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  delete t;
}

TEST_F(DrawingTest, ReleasingSlotsEmptiesThemAndDeletesTheirTextures) {
  CharacterUITexture[3] = MakeTexture();
  GLuint ui = CharacterUITexture[3]->id;
  ReleaseCharacterUITexture(2);  // empty slot: nothing happens
  ReleaseCharacterUITexture(3);
  EXPECT_EQ(CharacterUITexture[3], nullptr);
  EXPECT_FALSE(glIsTexture(ui));
  ReleaseCharacterUITexture(200);  // no such slot

  Texture** released[] = {&CharacterTexture[0], &CharacterTexture[4], &UnusedTexture, &DravoTexture,
                          &BGTexture,           &LogoTexture,         &FontTexture,   &ShadowTexture};
  GLuint names[8];
  for (int i = 0; i < 8; i++) {
    *released[i] = MakeTexture();
    // The names are saved because the slots are null after the release and can no longer be asked
    // for them.
    names[i] = (*released[i])->id;
  }
  SparkleTexture = MakeTexture();
  ReleaseModelSurfaces();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(*released[i], nullptr) << "slot " << i;
    EXPECT_FALSE(glIsTexture(names[i])) << "slot " << i;
  }
  // Not one of the model surfaces.
  ASSERT_NE(SparkleTexture, nullptr);
  EXPECT_TRUE(glIsTexture(SparkleTexture->id));
  delete SparkleTexture;
  // The slot is a global that outlives this test, so it must not keep pointing at the deleted
  // record.
  SparkleTexture = nullptr;
}

TEST_F(DrawingTest, ScreenModeTogglesBetweenWindowAndDesktopFullScreen) {
  // WindowMode is 1 in a window and 0 in full screen. The second toggle restores 1, so later tests
  // find the mode they expect.
  ASSERT_EQ(WindowMode, 1);
  ToggleScreenMode();
  EXPECT_EQ(WindowMode, 0);
  EXPECT_TRUE(SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  // An argument of -1 asks SDL for the cursor's state without changing it: 0 is hidden, 1 is
  // shown.
  EXPECT_EQ(SDL_ShowCursor(-1), 0);
  ToggleScreenMode();
  EXPECT_EQ(WindowMode, 1);
  // The desktop full-screen flag includes the plain full-screen bit, so this one bit being clear
  // rules out both kinds.
  EXPECT_FALSE(SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(SDL_ShowCursor(-1), 1);
}

}  // namespace
