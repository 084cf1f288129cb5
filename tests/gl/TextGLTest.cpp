#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "frontend/Text.h"
#include "platform/Drawing.h"

namespace {

// The game's virtual screen (320 x 240) in a window of twice its size.
constexpr int SCALE = 2;

// A hidden window with the render device set up. It stays open until the
// process ends (each test case runs in its own): unloading the GL driver
// earlier leaves its held memory unattributable to the leak check.
class TextGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(320 * SCALE, 240 * SCALE));
    SCREEN_XSIZE = 320;
    InitScreen();
  }
  // The pixel under virtual point (x, y), top-left origin.
  Pixel Read(float x, float y) { return ReadBackPixel(int(x * SCALE), 240 * SCALE - 1 - int(y * SCALE)); }
};

// A texture of width x height RGBA pixels, rows top first.
Texture* CreateTestTexture(int width, int height, const uint8_t* rgba) {
  Texture* texture = new Texture{nullptr, 0, width, height};
  glGenTextures(1, &texture->id);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

// The same with every pixel one colour.
Texture* CreateTestTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = a;
  }
  return CreateTestTexture(width, height, rgba.data());
}

void DeleteTestTexture(Texture* texture) {
  texture->Release();
  delete texture;
}

constexpr float GLYPH_WIDTH = 12.8f;  // virtual units on a 320-wide screen
constexpr float GLYPH_HEIGHT = 9.6f;

// A fresh frame under the 2D overlay set-up, font texture set.
void StartFrame(Texture* font) {
  FontTexture = font;
  ClearScreen(0);
  SetSceneRenderProperties(0);
}

// The middle of glyph i's own strip, clear of its neighbours' overlap.
float GlyphX(int x, int i) { return float(x + 10 * i) + 5.0f; }

}  // namespace

TEST_F(TextGL, GlyphsComeFromTheirCells) {
  // Every 21-pixel cell its own colour: red counts columns, green rows.
  std::vector<uint8_t> rgba(128 * 128 * 4, 0);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      uint8_t* p = &rgba[(y * 128 + x) * 4];
      p[0] = uint8_t(40 * (x / 21));
      p[1] = uint8_t(40 * (y / 21));
      p[2] = 255;
      p[3] = 255;
    }
  }
  Texture* font = CreateTestTexture(128, 128, rgba.data());
  StartFrame(font);
  const char glyphs[] = {1, 6, 7, 36, 14};
  DrawMenuText(glyphs, 5, 40, 100, 8);  // opaque yellow: red and green pass, blue drops
  struct Cell {
    int column, row;
  } cells[] = {{0, 0}, {5, 0}, {0, 1}, {5, 5}, {1, 2}};
  for (int i = 0; i < 5; ++i) {
    Pixel p = Read(GlyphX(40, i), 100 + GLYPH_HEIGHT / 2);
    EXPECT_NEAR(p.r, 40 * cells[i].column, 2) << "glyph " << int(glyphs[i]);
    EXPECT_NEAR(p.g, 40 * cells[i].row, 2) << "glyph " << int(glyphs[i]);
    EXPECT_EQ(p.b, 0) << "glyph " << int(glyphs[i]);
  }
  DeleteTestTexture(font);
}

TEST_F(TextGL, LinesLongerThanTwentyGlyphsAreDrawnWhole) {
  Texture* white = CreateTestTexture(128, 128, 255, 255, 255, 255);
  for (int count : {20, 23, 31}) {
    StartFrame(white);
    std::vector<char> glyphs(count, 1);
    DrawMenuText(glyphs.data(), count, 4, 60, 0);
    DrawMenuTextFaded(glyphs.data(), count, 4, 80);
    DrawMenuTextClipped(glyphs.data(), count, 4, 100, 0, 0, 0);
    for (int y : {60, 80, 100}) {
      for (int i = 0; i < count; ++i) {
        EXPECT_GT(Read(GlyphX(4, i), y + GLYPH_HEIGHT / 2).r, 100) << count << " glyphs, glyph " << i << " at y " << y;
      }
      // Nothing past the last glyph.
      EXPECT_EQ(Read(4 + 10 * (count - 1) + GLYPH_WIDTH + 1, y + 4).r, 0);
    }
  }
  DeleteTestTexture(white);
}

TEST_F(TextGL, LineColours) {
  Texture* white = CreateTestTexture(128, 128, 255, 255, 255, 255);
  StartFrame(white);
  const char glyphs[] = {1, 2, 3};
  DrawMenuText(glyphs, 3, 40, 20, 8);
  DrawMenuText(glyphs, 3, 40, 40, 0);
  DrawMenuTextFaded(glyphs, 3, 40, 60);
  DrawMenuTextFaded(glyphs, 1, 40, 80);
  struct Case {
    float x, y;
    int r, g, b;
  } cases[] = {
      {GlyphX(40, 0), 24, 255, 255, 0},        // highlighted: opaque yellow
      {GlyphX(40, 2), 24, 255, 255, 0},        //
      {GlyphX(40, 1), 44, 191, 191, 191},      // normal: white at alpha 191
      {GlyphX(40, 0), 64, 255, 255, 255},      // faded: opaque white...
      {GlyphX(40, 1), 64, 255, 255, 255},      //
      {GlyphX(40, 2) + 4, 64, 191, 191, 191},  // ...but the last glyph
      {GlyphX(40, 0), 84, 191, 191, 191},      // a one-glyph faded line
  };
  for (const Case& c : cases) {
    Pixel p = Read(c.x, c.y);
    EXPECT_NEAR(p.r, c.r, 2) << c.x << "," << c.y;
    EXPECT_NEAR(p.g, c.g, 2) << c.x << "," << c.y;
    EXPECT_NEAR(p.b, c.b, 2) << c.x << "," << c.y;
  }
  DeleteTestTexture(white);
}

TEST_F(TextGL, ClippedLinesFadeFromTopToBottom) {
  Texture* white = CreateTestTexture(128, 128, 255, 255, 255, 255);
  struct Case {
    int fadeTop, fadeBottom;
    int top, bottom;  // expected alphas at the glyph's top and bottom edge; -1: nothing drawn
  } cases[] = {{0, 4, 127, 63}, {12, 0, 0, 63}, {0, 16, -1, -1}, {16, 0, -1, -1}};
  for (const Case& c : cases) {
    StartFrame(white);
    const char glyphs[] = {1, 2};
    DrawMenuTextClipped(glyphs, 2, 100, 100, 8, uint8_t(c.fadeTop), uint8_t(c.fadeBottom));
    // Rows half a pixel inside the edges; the colour is interpolated across.
    float inset = 0.5f / float(SCALE);
    Pixel top = Read(GlyphX(100, 0), 100 + inset);
    Pixel bottom = Read(GlyphX(100, 0), 100 + GLYPH_HEIGHT - inset);
    Pixel middle = Read(GlyphX(100, 0), 100 + GLYPH_HEIGHT / 2);
    if (c.top < 0) {
      EXPECT_EQ(middle.r, 0) << c.fadeTop << "," << c.fadeBottom;
      continue;
    }
    // White, not yellow, whatever the highlight.
    EXPECT_EQ(middle.r, middle.b);
    EXPECT_NEAR(top.r, c.top, 4) << c.fadeTop << "," << c.fadeBottom;
    EXPECT_NEAR(bottom.r, c.bottom, 4) << c.fadeTop << "," << c.fadeBottom;
    EXPECT_NEAR(middle.r, (c.top + c.bottom) / 2, 4) << c.fadeTop << "," << c.fadeBottom;
  }
  DeleteTestTexture(white);
}

// The bracket does not come from the font texture (its cell would lie past
// the texture's edge): with a fully transparent font only the brackets show.
TEST_F(TextGL, BracketsOpenAndCloseWhateverTheFont) {
  Texture* clear = CreateTestTexture(128, 128, 255, 255, 255, 0);
  StartFrame(clear);
  const char glyphs[] = {37, 5, 27, 37, 0, 37, 37};
  DrawMenuText(glyphs, 7, 40, 100, 8);
  // Points as fractions of a glyph's quad: (u across, v down).
  auto lit = [&](int glyph, float u, float v) {
    Pixel p = Read(40 + 10 * glyph + u * GLYPH_WIDTH, 100 + v * GLYPH_HEIGHT);
    return p.r > 128 && p.g > 128 && p.b < 64;  // the line's yellow
  };
  for (int glyph : {0, 5}) {                         // opening brackets
    EXPECT_TRUE(lit(glyph, 0.345f, 0.5f)) << glyph;  // upright on the left
    EXPECT_TRUE(lit(glyph, 0.47f, 0.16f)) << glyph;  // top arm
    EXPECT_TRUE(lit(glyph, 0.47f, 0.82f)) << glyph;  // bottom arm
    EXPECT_FALSE(lit(glyph, 0.47f, 0.5f)) << glyph;  // open on the right
    EXPECT_FALSE(lit(glyph, 0.2f, 0.5f)) << glyph;
  }
  for (int glyph : {3, 6}) {  // closing brackets mirror them
    EXPECT_TRUE(lit(glyph, 0.436f, 0.5f)) << glyph;
    EXPECT_TRUE(lit(glyph, 0.31f, 0.16f)) << glyph;
    EXPECT_TRUE(lit(glyph, 0.31f, 0.82f)) << glyph;
    EXPECT_FALSE(lit(glyph, 0.31f, 0.5f)) << glyph;
    EXPECT_FALSE(lit(glyph, 0.58f, 0.5f)) << glyph;
  }
  // The letters between come from the (transparent) texture.
  EXPECT_FALSE(lit(1, 0.5f, 0.5f));
  DeleteTestTexture(clear);
}

namespace {

// A font of sparse random ink, some of it on every cell's border and on the
// texture's edges, where a sample reaches into the next cell or wraps round;
// its four corners, which the space samples, inked or clear.
Texture* CreateSpeckledFont(bool inkedCorners) {
  const int size = 128;
  std::vector<uint8_t> rgba(size * size * 4, 0);
  uint32_t seed = 7;
  for (int i = 0; i < size * size; i++) {
    seed = seed * 1664525u + 1013904223u;
    int x = i % size, y = i / size;
    bool border = x % 21 == 0 || x % 21 == 20 || y % 21 == 0 || y % 21 == 20 || x == size - 1 || y == size - 1;
    bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
    bool inked = corner ? inkedCorners : (seed >> 24) < (border ? 8u : 3u);
    uint8_t* p = &rgba[(size_t)i * 4];
    p[0] = uint8_t(seed >> 8), p[1] = uint8_t(seed >> 16), p[2] = 255;
    p[3] = inked ? uint8_t(64 + (seed >> 26) * 3) : 0;
  }
  return CreateTestTexture(size, size, rgba.data());
}

// Every glyph code, the space and the bracket among them, on lines in
// one colour (yellow or white), with a last glyph of its own (faded) and in
// a colour running from top to bottom (clipped), at every tenth of a pen's
// advance across, over a patterned background.
void DrawEveryGlyph() {
  ClearScreen(0xFF305070);
  std::vector<char> glyphs;
  for (int g = 0; g <= GLYPH_BRACKET; g++) glyphs.push_back((char)g);
  int count = (int)glyphs.size();
  for (int shift = 0; shift < 10; shift++) {
    int y = 4 + 23 * shift;
    DrawMenuText(glyphs.data(), count, -200 + shift, y, shift % 2 ? TEXT_YELLOW : 0);
    DrawMenuText(glyphs.data() + 18, count - 18, 150 + shift, y + 2, 0);
    DrawMenuTextFaded(glyphs.data(), 12, 200 - shift, y + 11);
    DrawMenuTextClipped(glyphs.data(), 9, 60 + shift, y + 13, 0, (uint8_t)shift, 2);
  }
}

// The samples one call draws.
GLuint CountSamples(void (*draw)()) {
  GLuint query = 0, samples = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_SAMPLES_PASSED, query);
  draw();
  glEndQuery(GL_SAMPLES_PASSED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
  glDeleteQueries(1, &query);
  return samples;
}

}  // namespace

// A glyph in one colour is drawn over only the pixels its ink can reach. The
// picture must be the one its whole quad gives, for the baked font and for
// one whose ink sits on the cells' borders and the texture's edges, in the
// window and in a viewport set off by odd amounts (as full screen's bars
// do), while the trimmed quads draw fewer pixels.
TEST_F(TextGL, TrimmedGlyphsGiveTheWholeQuadsPicture) {
  ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
  Texture* baked = nullptr;
  LoadTexture(&baked, "Data/Title/MText.png", false);
  ASSERT_NE(baked, nullptr) << "no baked font in " << GetRunFolder();
  Texture* fonts[] = {baked, CreateSpeckledFont(true), CreateSpeckledFont(false)};
  const int viewports[][4] = {{0, 0, 640, 480}, {37, 11, 555, 417}};
  for (Texture* font : fonts)
    for (const auto& viewport : viewports) {
      SCOPED_TRACE(testing::Message() << "font " << font->width << " x " << font->height << ", viewport at "
                                      << viewport[0] << ", " << viewport[1]);
      FontTexture = font;
      ForgetFontInk();
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
      SetSceneRenderProperties(0);
      GLuint samples[2];
      RgbaFrame frames[2];
      for (int whole = 0; whole < 2; whole++) {
        DrawWholeGlyphs = whole == 1;
        samples[whole] = CountSamples(DrawEveryGlyph);
        frames[whole] = ReadBackFrame(640, 480);
      }
      DrawWholeGlyphs = false;
      Difference d = CompareFrames(frames[1], frames[0]);
      EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, by up to " << d.largest;
      EXPECT_LT(samples[0], samples[1] * 9 / 10) << "the glyphs were hardly trimmed";
    }
  glViewport(0, 0, 640, 480);
  for (Texture* font : fonts) DeleteTestTexture(font);
}
