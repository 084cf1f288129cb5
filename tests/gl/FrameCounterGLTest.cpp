// The F3 frame counter drawn over a finished picture: in the top-right
// corner, and without changing the GL state the frame code relies on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "frontend/FrameCounter.h"
#include "platform/Drawing.h"

namespace {

class FrameCounterGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(640, 480));
    SCREEN_XSIZE = 320;
    InitScreen();
  }
  // Pixels brighter than the dark clear colour in a rectangle, top-left origin.
  int CountLit(int x0, int y0, int x1, int y1) {
    glFinish();
    std::vector<uint8_t> rgba((size_t)(x1 - x0) * (y1 - y0) * 4);
    glReadPixels(x0, 480 - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 128 ? 1 : 0;
    return lit;
  }
};

TEST_F(FrameCounterGL, DrawnInTheTopRightCornerOnlyWhenShown) {
  ClearScreen(0xFF000020);
  DrawFrameCounter();
  EXPECT_EQ(CountLit(0, 0, 640, 480), 0);

  ToggleFrameCounter();
  DrawFrameCounter();
  // Two lines within the top-right corner, nothing elsewhere.
  EXPECT_GT(CountLit(480, 0, 640, 60), 200);
  EXPECT_EQ(CountLit(0, 0, 480, 480), 0);
  EXPECT_EQ(CountLit(480, 60, 640, 480), 0);
  // The last glyph ends a few pixels from the right edge.
  EXPECT_GT(CountLit(610, 0, 640, 60), 0);
  EXPECT_EQ(CountLit(636, 0, 640, 480), 0);
}

TEST_F(FrameCounterGL, LeavesTheFrameStateAsItFoundIt) {
  SetSceneRenderProperties(1);
  float projection[16], modelview[16], afterProjection[16], afterModelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  GLint mode = 0, afterMode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);

  ToggleFrameCounter();
  DrawFrameCounter();

  glGetFloatv(GL_PROJECTION_MATRIX, afterProjection);
  glGetFloatv(GL_MODELVIEW_MATRIX, afterModelview);
  glGetIntegerv(GL_MATRIX_MODE, &afterMode);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(afterProjection[i], projection[i]);
    EXPECT_EQ(afterModelview[i], modelview[i]);
  }
  EXPECT_EQ(afterMode, mode);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace
