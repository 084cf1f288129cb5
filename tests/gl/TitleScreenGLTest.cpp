// The title screen's picture, read back frame by frame.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "frontend/TitleScreen.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "world/Level.h"

namespace {

constexpr int SCALE = 2;

class TitleScreenGL : public ::testing::Test {
 protected:
  uint8_t state[512] = {};
  DataFolder folder;
  Texture* white = nullptr;
  SDL_Window* window = nullptr;

  void SetUp() override {
    // An alpha channel, so that fades of black over black still show.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    ASSERT_TRUE(OpenTestGLWindow(320 * SCALE, 240 * SCALE));
    SCREEN_XSIZE = 320;
    InitScreen();
    // Frames are read from the back buffer: with no window to swap,
    // FlipScreen presents nothing and the frame stays there. The window and
    // context stay open until the process ends (one process per test case).
    window = Window;
    Window = nullptr;
    keys = state;
    // Every glyph a solid white cell, so any glyph drawn is plain to see.
    std::vector<uint8_t> rgba(128 * 128 * 4, 255);
    white = new Texture{nullptr, 0, 128, 128};
    glGenTextures(1, &white->id);
    glBindTexture(GL_TEXTURE_2D, white->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    FontTexture = white;
  }

  // The pixel under virtual point (x, y), top-left origin.
  Pixel Read(float x, float y) { return ReadBackPixel(int(x * SCALE), 240 * SCALE - 1 - int(y * SCALE)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ProcessTitleScreen();
  }
  void Press(SDL_Scancode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      state[key] = 1;
      Frames(1);
      state[key] = 0;
      Frames(1);
    }
  }
};

// An 8 x 8 font texture file, every byte of it value.
void WriteFont(uint8_t value) {
  std::vector<uint8_t> pixels(8 * 8 * 4, value);
  std::filesystem::create_directories("Data/Title");
  ASSERT_TRUE(WriteTestPng("Data/Title/MText.png", 8, 8, 4, pixels.data()));
}

// The first byte of the font texture in the GL.
int ReadFontByte() {
  if (!FontTexture || FontTexture->id == 0) return -1;
  std::vector<uint8_t> pixels(8 * 8 * 4);
  glBindTexture(GL_TEXTURE_2D, FontTexture->id);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels[0];
}

void PushKey(SDL_Keycode key) {
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
  ProcessEvents();
}

}  // namespace

// F2 goes back to the start of the intro and reloads the font; F4 reloads
// it only on the title screen.
TEST_F(TitleScreenGL, F2AndF4ReloadTheFontForTheTitle) {
  Window = window;
  ProcessEvents();  // drop what the window's creation queued
  WriteFont(0x40);
  LoadFontAssets();
  ASSERT_EQ(ReadFontByte(), 0x40);

  TitleScreenMode = TITLE_ZONE_MENU;
  TtlTime = 7;
  SetGameMode(1);
  WriteFont(0x80);
  PushKey(SDLK_F4);
  EXPECT_EQ(ReadFontByte(), 0x40);  // the main game keeps its font
  PushKey(SDLK_F4);
  PushKey(SDLK_F2);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(TitleScreenMode, TITLE_INTRO);
  EXPECT_EQ(TtlTime, 0);
  EXPECT_EQ(ReadFontByte(), 0x80);
  WriteFont(0xC0);
  PushKey(SDLK_F4);
  EXPECT_EQ(ReadFontByte(), 0xC0);
  PushKey(SDLK_F4);
}

// The intro draws only its clear colour and fades: black fading out over
// frames 1 to 60 (seen in the alpha it leaves), white fading in over 180 to 239.
TEST_F(TitleScreenGL, IntroFades) {
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  struct Step {
    int frame;
    float fadeAlpha;  // the overlay's alpha that frame, 0 for none
    bool white;
  } steps[] = {{1, 0.9834f, false}, {30, 0.502f, false}, {60, 0.004f, false}, {61, 0.0f, false},
               {179, 0.0f, false},  {180, 0.0f, true},   {210, 0.498f, true}, {239, 0.9794f, true}};
  int frame = 0;
  for (const Step& s : steps) {
    Frames(s.frame - frame);
    frame = s.frame;
    ASSERT_EQ(TitleScreenMode, TITLE_INTRO);
    Pixel p = Read(160, 120);
    // Over the cleared black: a white overlay shows its alpha in the colour;
    // a black one leaves black, and its alpha squared in the alpha channel.
    int colour = s.white ? int(s.fadeAlpha * 255) : 0;
    EXPECT_NEAR(p.r, colour, 2) << "frame " << s.frame;
    EXPECT_NEAR(p.g, colour, 2) << "frame " << s.frame;
    EXPECT_NEAR(p.b, colour, 2) << "frame " << s.frame;
    if (alphaBits >= 8) { EXPECT_NEAR(p.a, int(s.fadeAlpha * s.fadeAlpha * 255), 3) << "frame " << s.frame; }
    // The whole screen alike.
    Pixel corner = Read(2, 2);
    EXPECT_EQ(corner.r, p.r);
    EXPECT_EQ(corner.a, p.a);
  }
  if (alphaBits < 8) GTEST_SKIP() << "no alpha channel: the black fades were not seen";
}

// A scrolled zone list: the heading above the cursor stays drawn, unclipped,
// though it lies above the window; the title line above it fades out.
TEST_F(TitleScreenGL, ScrolledZoneListKeepsItsHeading) {
  WriteTestFile("Data/Title/Characters.mdf", "SELECT CHARACTER^\r\nDRAVO^\r\n");
  std::string zones = "SELECT ZONE^\r\nGROUP ONE^^^1^\r\n";
  for (int i = 0; i < 14; ++i) zones += "ZONE^TestZone^1^0^\r\n";
  WriteTestFile("Data/Title/Zones.mdf", zones);
  Frames(420);
  ASSERT_EQ(TitleScreenMode, TITLE_MAIN_MENU);
  Press(SDL_SCANCODE_RETURN, 2);
  ASSERT_EQ(TitleScreenMode, TITLE_ZONE_MENU);
  Press(SDL_SCANCODE_DOWN, 15);
  Frames(60);
  ASSERT_EQ(SMenuY2, 30);
  Press(SDL_SCANCODE_UP, 13);
  ASSERT_EQ(TitleMenu.selection, 2);
  ASSERT_EQ(TitleMenu.marked, 1);
  int scroll = SMenuY2;
  ASSERT_GT(scroll, 10);  // the heading's top lies above the window's top, 48

  // Right-aligned on x 200: a line of n glyphs starts at 200 - 10 n.
  float headingY = 48 - scroll + 10 + 4.8f;
  Pixel heading = Read(200 - 10 * 9 + 5, headingY);
  EXPECT_EQ(heading.r, 255);  // faded style: opaque white
  EXPECT_EQ(heading.b, 255);
  float titleY = 48 - scroll + 4.8f;
  if (48 - (48 - scroll) > 15) {
    EXPECT_EQ(Read(200 - 10 * 11 + 5, titleY).r, 0);  // faded out altogether
  }
  Pixel cursor = Read(200 - 10 * 4 + 5, 48 - scroll + 20 + 4.8f);
  EXPECT_EQ(cursor.r, 255);  // the cursor line: yellow
  EXPECT_EQ(cursor.b, 0);
}
