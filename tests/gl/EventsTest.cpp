/*
 * Queues hand-made SDL events, runs ProcessEvents and checks the outcome in the game's globals and
 * in the GL state. The order matters: an event must be pushed before the ProcessEvents call meant
 * to handle it, and the checks follow that call. Flags such as GameRunning and InputEnabled are
 * globals, not fixture members, so a test first puts them in a state where the expected change can
 * be seen.
 */
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Input.h"

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(640, 480)) << SDL_GetError();
    ASSERT_TRUE(InitScreen());
    ProcessEvents();  // drop what the window's creation queued
    GameRunning = true;
  }
  void TearDown() override { CloseTestGLWindow(); }

  // Only the type, window and key symbol are filled in; the scancode, modifiers and repeat count
  // stay zero.
  void PushKey(SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(Window);
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
  void PushWindowEvent(Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(Window);
    event.window.event = what;
    SDL_PushEvent(&event);
  }
};

TEST_F(EventsTest, QuitAndEscapeEndTheLoop) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  ProcessEvents();
  EXPECT_FALSE(GameRunning);

  GameRunning = true;
  // An ordinary key must leave the loop running, so the stop that follows is due to Escape and not
  // to just any key press.
  PushKey(SDLK_a);
  ProcessEvents();
  EXPECT_TRUE(GameRunning);
  PushKey(SDLK_ESCAPE);
  ProcessEvents();
  EXPECT_FALSE(GameRunning);
}

TEST_F(EventsTest, F2ReturnsToTheTitleAndReleasesTheFirstSixCharacterSlots) {
  // All ten slots are filled, so the check below can tell the released slots 0 to 5 from 6 to 9,
  // which must survive.
  for (int i = 0; i < 10; i++) CharacterUITexture[i] = new Texture{nullptr, 0, 1, 1};
  SetGameMode(1);
  PushKey(SDLK_F2);
  ProcessEvents();
  EXPECT_EQ(GameMode, 0);
  for (int i = 0; i < 10; i++) EXPECT_EQ(CharacterUITexture[i] == nullptr, i < 6) << "slot " << i;
  EXPECT_TRUE(GameRunning);
  // The four surviving slots are still set, so the test releases them itself.
  for (int i = 6; i < 10; i++) ReleaseCharacterUITexture(i);
}

TEST_F(EventsTest, F4TogglesTheScreenMode) {
  PushKey(SDLK_F4);
  ProcessEvents();
  EXPECT_EQ(WindowMode, 0);
  // The second press brings the mode back to 1.
  PushKey(SDLK_F4);
  ProcessEvents();
  EXPECT_EQ(WindowMode, 1);
}

TEST_F(EventsTest, FocusSwitchesInputAndASizeChangeSetsTheViewport) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ProcessEvents();
  EXPECT_FALSE(InputEnabled);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ProcessEvents();
  EXPECT_TRUE(InputEnabled);

  float projection[16], before[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  // A deliberately wrong viewport, so the checks below pass only if the size event sets it again.
  glViewport(0, 0, 1, 1);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  ProcessEvents();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(Window, &width, &height);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], width);
  EXPECT_EQ(viewport[3], height);
  EXPECT_EQ(width, 640);
  // The projection stays; a drawable of the picture's own shape has no bars.
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (int i = 0; i < 16; i++) EXPECT_EQ(projection[i], before[i]);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(EventsTest, AWideWindowShowsThePictureInItsShapeBetweenBlackBars) {
  SDL_SetWindowSize(Window, 1280, 720);
  // The GL learns the new size of its buffers at a swap, as it does in the
  // game, where the size event comes after frames have gone by.
  SDL_GL_SwapWindow(Window);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  ProcessEvents();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(Window, &width, &height);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 720);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A 4:3 picture 720 high is 720 * 4 / 3 = 960 wide, which leaves (1280 - 960) / 2 = 160 for each
  // bar.
  EXPECT_EQ(viewport[0], 160);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 960);
  EXPECT_EQ(viewport[3], 720);

  // A frame's clear colours the picture only; the bars stay black, also
  // after the swap.
  for (int frame = 0; frame < 2; frame++) {
    ClearScreen(0xFF0000BE);
    // The bars cover x 0 to 159 and 1120 to 1279, so 80 and 1200 lie mid-bar, while 160 is the
    // picture's first column.
    Pixel bar = ReadBackPixel(80, 360), rightBar = ReadBackPixel(1200, 360);
    Pixel picture = ReadBackPixel(640, 360), edge = ReadBackPixel(160, 10);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_EQ(rightBar.r + rightBar.g + rightBar.b, 0);
    // 190 is 0xBE, the blue byte of the clear colour.
    EXPECT_EQ(picture.b, 190);
    EXPECT_EQ(edge.b, 190);
    FlipScreen();
  }

  // Back to the picture's shape: no bars, no scissor.
  SDL_SetWindowSize(Window, 640, 480);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  ProcessEvents();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
