// The window and the projection follow settings.ini through the game's own
// start-up: InitUserdata reads the file, CreateEngineWindow opens the window
// and sets up the render device.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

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
