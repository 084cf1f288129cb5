// The main-game frame is drawn from the eye pulled in before the level, not
// from the camera's place inside it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "GLWindow.h"
#include "PlayField.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "world/Level.h"
#include "world/Player.h"

TEST(DrawnEye, TheFrameIsDrawnFromThePulledInEye) {
  ASSERT_TRUE(OpenTestGLWindow(640, 480)) << SDL_GetError();
  ASSERT_TRUE(InitScreen());
  ASSERT_TRUE(StartPlayBehindWall());
  StepMainGame();
  Vector3D eye;
  FindDrawnEye(&eye);
  ASSERT_GT(eye.z, -20.0f);
  DrawMainGameGfx();
  EXPECT_EQ(CameraEye.x, eye.x);
  EXPECT_EQ(CameraEye.y, eye.y);
  EXPECT_EQ(CameraEye.z, eye.z);
  // The view's translation puts that eye at the origin.
  const Matrix3D& v = MatrixView;
  float z = eye.x * v.m[0][2] + eye.y * v.m[1][2] + eye.z * v.m[2][2] + v.m[3][2];
  EXPECT_NEAR(z, 0.0f, 1e-3f);
  ReleaseLevelModel(&LevelModel);
  CloseTestGLWindow();
}
