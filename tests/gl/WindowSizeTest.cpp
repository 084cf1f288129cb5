// The window and the projection follow settings.ini through the game's own
// start-up: InitUserdata reads the file, CreateEngineWindow opens the window
// and sets up the render device.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DataFolder.h"
#include "GLWindow.h"
#include "config/Userdata.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Input.h"

TEST(WindowSize, ScreenWidth400OpensAn800By480WindowWithAspect06) {
  DataFolder folder;
  WriteTestFile("settings.ini", std::string("[Window]\nScreenWidth=400\n"));
  ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  InitUserdata();
  WindowMode = Settings.fullScreen ? 0 : 1;
  ASSERT_TRUE(CreateEngineWindow()) << SDL_GetError();
  PinLoadedLibraries();

  int width = 0, height = 0;
  SDL_GetWindowSize(Window, &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 480);
  // The GL sets its first viewport from the real drawable.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 480);

  // The vertical scale stays that of a 45 degree field of view; the
  // horizontal one shrinks to height / width = 240 / 400.
  float m[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[5], 2.4142134f, 1e-5f);
  EXPECT_NEAR(m[0] / m[5], 0.6f, 1e-6f);

  ReleaseInputDevice();
  ReleaseGraphicsAPI();
}

// Sizes beyond the desktop are taken only as far as the window fits its
// usable area; the projection follows the width the window got, so the
// picture keeps square pixels. The file still gets what the user wrote.
TEST(WindowSize, AbsurdSizesOpenAWindowThatFitsTheDesktop) {
  DataFolder folder;
  WriteTestFile("settings.ini", std::string("[Window]\nWindowScale=2147483647\nScreenWidth=100000\n"));
  ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Rect area = {};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
  InitUserdata();
  WindowMode = Settings.fullScreen ? 0 : 1;
  ASSERT_TRUE(CreateEngineWindow()) << SDL_GetError();
  PinLoadedLibraries();

  int width = 0, height = 0;
  SDL_GetWindowSize(Window, &width, &height);
  EXPECT_EQ(width, area.w);  // the widest base width that fits, at scale 1
  EXPECT_EQ(height, 240);
  EXPECT_EQ(SCREEN_XSIZE, area.w);
  float m[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[0] / m[5], 240.0f / (float)area.w, 1e-6f);

  ReleaseInputDevice();
  ReleaseGraphicsAPI();
  WriteSettings();
  std::ifstream file("settings.ini", std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(back.find("\nWindowScale=2147483647\n"), std::string::npos) << back;
  EXPECT_NE(back.find("\nScreenWidth=100000\n"), std::string::npos) << back;
}
