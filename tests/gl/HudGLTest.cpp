// The HUD drawn into a real GL frame: the rings and the clock in the top-left
// corner, the clock's colon and point drawn over any font, "PAUSE" in the
// middle and "DEBUG" under the clock only when they apply.
#include <gtest/gtest.h>

#include <vector>

#include <GL/gl.h>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "frontend/Hud.h"
#include "platform/Drawing.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

constexpr int SCALE = 2;  // a 320 x 240 virtual screen in a 640 x 480 window

class HudGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(320 * SCALE, 240 * SCALE));
    SCREEN_XSIZE = 320;
    InitScreen();
    Minutes = 1, Seconds = 2, SmallSeconds = 30;
    RingsCollected = 7;
  }
  void TearDown() override {
    if (font) {
      font->Release();
      delete font;
    }
  }
  // A font whose every texel is the given white alpha.
  void UseFont(uint8_t alpha) {
    std::vector<uint8_t> rgba(128 * 128 * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = alpha;
    font = new Texture{nullptr, 0, 128, 128};
    glGenTextures(1, &font->id);
    glBindTexture(GL_TEXTURE_2D, font->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    FontTexture = font;
  }
  // The pixel under virtual point (x, y), top-left origin.
  Pixel Read(float x, float y) { return ReadBackPixel(int(x * SCALE), 240 * SCALE - 1 - int(y * SCALE)); }
  bool IsYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 60; }
  bool IsWhite(Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; }
  bool IsBlack(Pixel p) { return p.r < 20 && p.g < 20 && p.b < 20; }

  Texture* font = nullptr;
};

// The middle of glyph i of a line starting at x, and of a line's glyphs in y.
float GlyphX(int x, int i) { return float(x + 10 * i) + 5.0f; }
float LineY(int line) { return float(HUD_MARGIN + HUD_LINE * line) + 4.8f; }

}  // namespace

TEST_F(HudGL, RingsAndClockInTheTopLeftCorner) {
  UseFont(255);
  ClearScreen(0);
  PauseV = 0, Debug = 0;
  DrawHud();
  int values = HUD_MARGIN + HUD_VALUE_X;
  for (int i = 0; i < 5; i++) EXPECT_TRUE(IsYellow(Read(GlyphX(HUD_MARGIN, i), LineY(0)))) << "RINGS glyph " << i;
  EXPECT_TRUE(IsWhite(Read(GlyphX(values, 0), LineY(0)))) << "the count";
  EXPECT_TRUE(IsBlack(Read(GlyphX(values, 1) + 3, LineY(0)))) << "one digit only";
  for (int i = 0; i < 4; i++) EXPECT_TRUE(IsYellow(Read(GlyphX(HUD_MARGIN, i), LineY(1)))) << "TIME glyph " << i;
  for (int i : {0, 2, 3, 5, 6}) EXPECT_TRUE(IsWhite(Read(GlyphX(values, i), LineY(1)))) << "clock glyph " << i;
  EXPECT_TRUE(IsBlack(Read(GlyphX(values, 7) + 3, LineY(1)))) << "seven places: 1:02.30";
  // No third line, no pause.
  EXPECT_TRUE(IsBlack(Read(GlyphX(HUD_MARGIN, 0), LineY(2))));
  EXPECT_TRUE(IsBlack(Read(160, 120)));
}

// With a font that draws nothing, the clock's colon and point still show:
// light squares with a dark rim, over a grey picture that the HUD's panel
// darkens (black at alpha 0.45: grey 128 becomes 70) from just around its
// text, and nowhere else.
TEST_F(HudGL, ColonAndPointAreDrawnOverAnyFont) {
  UseFont(0);
  ClearScreen(0x00808080);
  PauseV = 0, Debug = 0;
  DrawHud();
  int values = HUD_MARGIN + HUD_VALUE_X;
  float colonX = GlyphX(values, 1), pointX = GlyphX(values, 4);
  float top = float(HUD_MARGIN + HUD_LINE);
  EXPECT_GT(Read(colonX, top + 2.8f).r, 170) << "the colon's upper dot";
  EXPECT_GT(Read(colonX, top + 6.2f).r, 170) << "the colon's lower dot";
  EXPECT_NEAR(Read(colonX, top + 4.5f).r, 70, 4) << "between the dots, on the panel";
  EXPECT_LT(Read(colonX + 1.1f, top + 2.8f).r, 40) << "the dot's dark rim";
  EXPECT_GT(Read(pointX, top + 6.8f).r, 170) << "the point";
  EXPECT_NEAR(Read(pointX, top + 3.0f).r, 70, 4) << "above the point";
  EXPECT_NEAR(Read(GlyphX(values, 0), LineY(1)).r, 70, 4) << "the transparent font's digits";
  // The panel spans the lines and the clock, a few units around them.
  EXPECT_NEAR(Read(HUD_MARGIN - 1.5f, LineY(0)).r, 70, 4);
  EXPECT_NEAR(Read(GlyphX(values, 6) + 5.0f, LineY(1)).r, 70, 4);
  EXPECT_NEAR(Read(HUD_MARGIN - 5.0f, LineY(0)).r, 128, 4) << "left of the panel";
  EXPECT_NEAR(Read(GlyphX(values, 6) + 10.0f, LineY(1)).r, 128, 4) << "right of the panel";
  EXPECT_NEAR(Read(HUD_MARGIN + 10.0f, LineY(2) + 2.0f).r, 128, 4) << "below the panel";
  EXPECT_NEAR(Read(160, 120).r, 128, 4) << "the middle";
}

TEST_F(HudGL, PauseInTheMiddleAndDebugUnderTheClock) {
  UseFont(255);
  for (int pause : {0, 1}) {
    for (int debug : {0, 1}) {
      ClearScreen(0);
      PauseV = (uint8_t)pause, Debug = debug;
      DrawHud();
      // "PAUSE": five glyphs centred on x 160, the middle one at 160.
      for (int i = 0; i < 5; i++)
        EXPECT_EQ(IsYellow(Read(GlyphX(135, i), 115 + 4.8f)), pause == 1) << "PAUSE glyph " << i;
      for (int i = 0; i < 5; i++)
        EXPECT_EQ(IsYellow(Read(GlyphX(HUD_MARGIN, i), LineY(2))), debug == 1) << "DEBUG glyph " << i;
    }
  }
  PauseV = 0, Debug = 0;
}

// On a wider screen the corner is still the screen's corner.
TEST_F(HudGL, WideScreenKeepsTheCorner) {
  UseFont(255);
  SCREEN_XSIZE = 400;
  ClearScreen(0);
  DrawHud();
  // Virtual x runs from -40 to 360 across the 640 pixels: 1.6 pixels a unit.
  auto pixelX = [](float x) { return int((x + 40.0f) * 1.6f); };
  auto row = [](float y) { return 240 * SCALE - 1 - int(y * SCALE); };
  EXPECT_TRUE(IsYellow(ReadBackPixel(pixelX(-40.0f + HUD_MARGIN + 5), row(LineY(0)))));
  EXPECT_TRUE(IsBlack(ReadBackPixel(pixelX(-40.0f + 2), row(LineY(0)))));
  SCREEN_XSIZE = 320;
}
