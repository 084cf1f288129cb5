// The render device draws textured triangles through a fragment program of
// its own where the GL's fixed-function texture stage would give the same
// colour. Both pictures must agree within one unit per channel, and every
// state the programs do not cover must stay with the fixed-function stage.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/FragmentProgram.h"
#include "world/Level.h"

namespace {

const int WIDTH = 320, HEIGHT = 240;

// A 64 x 64 texture of uneven opaque texels, mipmapped and filtered as the
// game's textures are.
Texture MakeBusyTexture() {
  std::vector<uint8_t> texels(64 * 64 * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < texels.size(); i++) {
    seed = seed * 1103515245u + 12345u;
    texels[i] = i % 4 == 3 ? 255 : (uint8_t)(seed >> 16);
  }
  Texture t = {nullptr, 0, 64, 64};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return t;
}

// Ground from 5 to 600 units ahead of the eye, its texture repeated 16
// times, so that it is magnified near and minified far; coloured vertices
// fade it out towards the back.
const float NEAR_Z = 5, FAR_Z = 600, SIDE = 300, FLOOR_Y = -20;
VertexColour ColouredGround[4] = {
    {-SIDE, FLOOR_Y, NEAR_Z, 0, 0xFFFF8040, 0, 0, 0},
    {SIDE, FLOOR_Y, NEAR_Z, 0, 0xFF40FF80, 0, 16, 0},
    {-SIDE, FLOOR_Y, FAR_Z, 0, 0x608040FF, 0, 0, 16},
    {SIDE, FLOOR_Y, FAR_Z, 0, 0x20FFFFFF, 0, 16, 16},
};
VertexNormal LitGround[4] = {
    {-SIDE, FLOOR_Y, NEAR_Z, 0, 1, 0, 0, 0},
    {SIDE, FLOOR_Y, NEAR_Z, 0, 1, 0, 16, 0},
    {-SIDE, FLOOR_Y, FAR_Z, 0, 1, 0, 0, 16},
    {SIDE, FLOOR_Y, FAR_Z, 0, 1, 0, 16, 16},
};
uint16_t GroundIndices[6] = {0, 1, 2, 1, 3, 2};

class FragmentProgram : public ::testing::Test {
 protected:
  Texture busy = {};

  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
    OpenScene();
  }
  void TearDown() override {
    FixedFunctionFragments = false;
    CloseTestGLWindow();
  }
  // The game's set-up, the eye at the origin looking along +z.
  void OpenScene() {
    SCREEN_XSIZE = 320;
    ASSERT_TRUE(InitScreen());
    glDisable(GL_CULL_FACE);  // both windings of the ground show
    busy = MakeBusyTexture();
    UpdateCamera(0, 0, 1, 0, 0, 0, 0);
  }

  // Draws the ground, lit or with coloured vertices, through the fixed-function
  // stage or not; *program is the program the draw used.
  RgbaFrame DrawGround(bool lit, bool fixedFunction, GLint* program) {
    FixedFunctionFragments = fixedFunction;
    ClearScreen(0xFF102030);
    SetRenderMaterial(&RenderMaterial);
    SetRenderState(RENDER_LIGHTING, lit ? 1 : 0);
    if (lit)
      DrawFace(FVF_NORMAL, LitGround, 4, GroundIndices, 6);
    else
      DrawFace(FVF_COLOUR, ColouredGround, 4, GroundIndices, 6);
    glGetIntegerv(GL_CURRENT_PROGRAM, program);
    SetRenderState(RENDER_LIGHTING, 1);
    FixedFunctionFragments = false;
    return ReadBackFrame(WIDTH, HEIGHT);
  }
};

// What the ground looks like with the programs and with the fixed-function
// stage, and whether a program drew it, state by state. The specular cases
// must show something the plain case does not, so that leaving their
// secondary colour out would be seen.
TEST_F(FragmentProgram, StandsInOnlyWhereItGivesTheSameColour) {
  RenderMaterial.power = 4;  // a broad highlight across the ground
  const struct Case {
    const char* what;
    bool lit;
    void (*set)();
    void (*unset)();
    bool program;
    bool specular;
  } cases[] = {
      {"coloured vertices", false, [] {}, [] {}, true, false},
      {"lit", true, [] {}, [] {}, true, false},
      {"lit, separate specular colour", true, [] { SetRenderState(RENDER_SPECULAR, 1); },
       [] { SetRenderState(RENDER_SPECULAR, 0); }, true, true},
      {"colour sum", false,
       [] {
         glEnable(GL_COLOR_SUM);
         glSecondaryColor3f(0.3f, 0.1f, 0.0f);
       },
       [] { glDisable(GL_COLOR_SUM); }, true, true},
      {"texture replacing the colour", false, [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); },
       [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }, false, false},
      {"fog", false, [] { glEnable(GL_FOG); }, [] { glDisable(GL_FOG); }, false, false},
      {"untextured", false, [] { SetRenderTexture(0, nullptr); }, [] {}, false, false},
  };
  GLint program = 0;
  SetRenderTexture(0, &busy);
  RgbaFrame plain[2] = {DrawGround(false, false, &program), DrawGround(true, false, &program)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRenderTexture(0, &busy);
    c.set();
    GLint fixedProgram = -1, drawnProgram = 0;
    RgbaFrame fixed = DrawGround(c.lit, true, &fixedProgram);
    RgbaFrame drawn = DrawGround(c.lit, false, &drawnProgram);
    c.unset();
    EXPECT_EQ(fixedProgram, 0);
    EXPECT_EQ(drawnProgram != 0, c.program);
    Difference d = CompareFrames(fixed, drawn);
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
    if (c.specular) { EXPECT_GT(CompareFrames(plain[c.lit], drawn).largest, 16) << "no secondary colour to see"; }
  }
}

// Three programs leave colour channels out: two where the drawer promises
// grey vertex colours (opaque, or not), the texture alone where the colour
// is white. Each gives the fixed-function picture where it stands in, and
// none stands in where its promise does not hold.
TEST_F(FragmentProgram, ProgramsThatReadLessStandInOnlyWherePromised) {
  static VertexColour greyGround[4], opaqueGround[4];
  for (int i = 0; i < 4; i++) {
    uint32_t green = (ColouredGround[i].colour >> 8) & 0xFF;
    greyGround[i] = opaqueGround[i] = ColouredGround[i];
    greyGround[i].colour = (ColouredGround[i].colour & 0xFF000000u) | green * 0x10101u;
    opaqueGround[i].colour = 0xFF000000u | green * 0x10101u;
  }
  // An unlit draw of lit vertices takes the current colour.
  const GLfloat white[4] = {1, 1, 1, 1}, tinted[4] = {1, 0.6f, 0.3f, 0.8f};
  const struct Case {
    const char* what;
    VertexColourPromise promise;
    const VertexColour* coloured;  // vertex colours, or null for lit vertices
    bool lighting;                 // for the lit vertices
    const GLfloat* colour;         // the current colour, for the lit vertices
    bool ownProgram;               // drawn through a program other than the plain one
  } cases[] = {
      {"grey vertex colours, promised", VERTEX_COLOURS_GREY, greyGround, false, nullptr, true},
      {"grey vertex colours, not promised", VERTEX_COLOURS_ANY, greyGround, false, nullptr, false},
      {"opaque grey vertex colours, promised", VERTEX_COLOURS_GREY_OPAQUE, opaqueGround, false, nullptr, true},
      {"lit, with a promise of vertex colours", VERTEX_COLOURS_GREY, nullptr, true, white, false},
      {"unlit in white", VERTEX_COLOURS_ANY, nullptr, false, white, true},
      {"unlit in a tinted colour", VERTEX_COLOURS_ANY, nullptr, false, tinted, false},
  };
  SetRenderTexture(0, &busy);
  GLint plain = 0;
  DrawGround(false, false, &plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RgbaFrame frames[2];
    GLint programs[2] = {-1, -1};
    for (int fixed = 0; fixed < 2; fixed++) {
      FixedFunctionFragments = fixed == 1;
      VertexColours = c.promise;
      ClearScreen(0xFF102030);
      SetRenderState(RENDER_LIGHTING, c.lighting ? 1 : 0);
      if (c.coloured) {
        DrawFace(FVF_COLOUR, (void*)c.coloured, 4, GroundIndices, 6);
      } else {
        glColor4fv(c.colour);
        DrawFace(FVF_NORMAL, LitGround, 4, GroundIndices, 6);
      }
      glGetIntegerv(GL_CURRENT_PROGRAM, &programs[fixed]);
      VertexColours = VERTEX_COLOURS_ANY;
      FixedFunctionFragments = false;
      SetRenderState(RENDER_LIGHTING, 1);
      frames[fixed] = ReadBackFrame(WIDTH, HEIGHT);
    }
    EXPECT_EQ(programs[1], 0);
    EXPECT_NE(programs[0], 0);
    EXPECT_EQ(programs[0] != plain, c.ownProgram) << "program " << programs[0] << ", the plain one " << plain;
    Difference d = CompareFrames(frames[1], frames[0]);
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
  }
}

// Programs belong to their context: a context opened after the first one
// closed draws through programs of its own, and gives the same picture.
TEST_F(FragmentProgram, ANewContextBuildsItsOwn) {
  GLint first = 0, second = 0, fixed = 0;
  SetRenderTexture(0, &busy);
  DrawGround(false, false, &first);
  EXPECT_NE(first, 0);
  CloseTestGLWindow();
  ASSERT_TRUE(OpenTestGLWindow(WIDTH, HEIGHT)) << SDL_GetError();
  OpenScene();
  SetRenderTexture(0, &busy);
  RgbaFrame drawn = DrawGround(false, false, &second);
  EXPECT_NE(second, 0);
  EXPECT_EQ(glIsProgram((GLuint)second), GL_TRUE);
  EXPECT_EQ(CompareFrames(DrawGround(false, true, &fixed), drawn).pixels, 0);
}

}  // namespace
