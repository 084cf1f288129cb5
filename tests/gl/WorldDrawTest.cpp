// What the player, object and shadow drawing hands to the GL: the world
// matrices, the states each leaves behind, and the pixels of the see-through
// ball and the drop shadow.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "CollisionGrid.h"
#include "GLWindow.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

class WorldDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenTestGLWindow(640, 480)) << SDL_GetError();
    ASSERT_TRUE(InitScreen());
  }
  void TearDown() override {
    ReleaseLevelModel(&LevelModel);
    CloseTestGLWindow();
  }
};

void ExpectModelview(const Matrix3D& expected, float tolerance = 1e-5f) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected.m[i / 4][i % 4], tolerance) << "entry " << i / 4 << i % 4;
}

// The product of the builder steps, each multiplied on the right.
Matrix3D Compose(std::initializer_list<Matrix3D> steps) {
  Matrix3D out = Matrix3D::Identity;
  for (Matrix3D s : steps) MatrixMultiply(&out, &s);
  return out;
}
Matrix3D TurnY(float a) {
  MatrixWorldRotateY(a);
  return MatrixWorld;
}
Matrix3D TurnZ(float a) {
  MatrixWorldRotateZ(a);
  return MatrixWorld;
}
Matrix3D TurnX(float a) {
  MatrixWorldRotateX(a);
  return MatrixWorld;
}
Matrix3D Move(float x, float y, float z) {
  MatrixWorldTranslateXYZ(x, y, z);
  return MatrixWorld;
}

// A 20 x 20 square facing the camera (clockwise on screen), normal towards it.
struct FacingSquare {
  VertexNormal v[4] = {{-10, -10, 0, 0, 0, -1, 0, 0},
                       {-10, 10, 0, 0, 0, -1, 0, 0},
                       {10, -10, 0, 0, 0, -1, 0, 0},
                       {10, 10, 0, 0, 0, -1, 0, 0}};
  uint16_t i[6] = {0, 1, 2, 1, 3, 2};
  TMF Model() { return TMF{v, 4, i, 6}; }
};

bool LightModelSeparateSpecular() {
  GLint control = 0;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  return control == GL_SEPARATE_SPECULAR_COLOR;
}

}  // namespace

// Standing: the body is turned by its yaw, then tilted, then placed.
TEST_F(WorldDraw, StandingPlayerIsTiltedAndPlaced) {
  FacingSquare body;
  DravoModel = body.Model();
  DravoAni.animation = 0;
  PlayerRotationZ = 0.2f;
  PlayerRotationX = -0.3f;
  DrawModelDravo(3, 4, 50, 0.7f);
  ExpectModelview(Compose({TurnY(0.7f), TurnZ(0.2f), TurnX(-0.3f), Move(3, 4, 50)}));
  EXPECT_FALSE(LightModelSeparateSpecular());
}

// The roll's first entry: the curled body spins about its point 5.4 up, and a
// see-through ball (diffuse alpha 0.25) is drawn over it; the material is put
// back. Every other entry draws the ball solid.
TEST_F(WorldDraw, RollingPlayerInSeeThroughOrSolidBall) {
  FacingSquare ball;
  BallModel = ball.Model();
  DravoModel = TMF{};
  DravoAni.animation = 4;
  for (int frame : {0, 3}) {
    DravoAni.frame = (uint16_t)frame;
    ClearScreen(0xFFFF0000);
    DrawModelDravo(0, 0, 40, 0);
    ExpectModelview(Compose({TurnY(0), Move(0, 0, 40)}));
    Pixel p = ReadBackPixel(320, 240);
    if (frame == 0) {
      // A quarter of the grey ball over the red background.
      EXPECT_GT(p.r, 200) << "frame " << frame;
      EXPECT_LT(p.g, 90) << "frame " << frame;
    } else {
      EXPECT_LT(p.r, 200) << "frame " << frame;
      EXPECT_GT(p.g, 90) << "frame " << frame;
      EXPECT_NEAR(p.r, p.g, 2);
    }
    float diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[3], 1.0f);
    EXPECT_EQ(RenderMaterial.diffuse[3], 1.0f);
  }
}

// The ring is reflection-mapped and generation is switched off after it; the
// sparkle faces the camera and leaves lighting on.
TEST_F(WorldDraw, RingAndSparkleLeaveTheDeviceAsFound) {
  FacingSquare square;
  ObjectModel[0] = square.Model();
  DrawObjectModel(0, 1, 2, 30, 0.4f, 0, 0);
  ExpectModelview(Compose({TurnY(0.4f), Move(1, 2, 30)}));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

  // A camera-facing sprite: the inverse view rotation undoes the view's turn.
  MatrixInversed = TurnY(-0.6f);
  Matrix3D view = TurnY(0.6f);
  SetRenderTransform(TRANSFORM_VIEW, &view);
  ClearScreen(0xFF000000);
  DrawObjectModel(2, 0, 0, 20, 0, 0, 1.57f);
  Matrix3D world = Compose({TurnX(1.57f), MatrixInversed, Move(0, 0, 20)});
  ExpectModelview(Compose({world, view}));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// Seen from 30 units straight above a flat floor: a ring 10 up casts a
// near-black shadow at alpha 127 under itself; one 31 up casts none.
TEST_F(WorldDraw, ShadowDarkensTheFloorUnderTheObject) {
  GridCells cells = EmptyGridCells(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) AddFlatSquare(&cells[r][c], 50.0f * c - 50, 50.0f * r - 50, 50.0f * c, 50.0f * r, 0);
  BuildCollisionGrid(2, 2, -50, -50, cells);
  // The eye at y 30 looking down: world z shows as screen up, depth is 30 - y.
  Matrix3D view = Compose({Move(0, -30, 0), TurnZ(-1.5707964f)});
  for (float height : {10.0f, 31.0f}) {
    SetRenderTransform(TRANSFORM_VIEW, &view);
    ClearScreen(0xFFFFFFFF);
    DrawModelShadow(0, height, 0, -30, 2, 1, 0);
    Pixel centre = ReadBackPixel(320, 240);
    Pixel aside = ReadBackPixel(320 + 150, 240);
    if (height < 30) {
      EXPECT_NEAR(centre.r, 128, 3);
      EXPECT_NEAR(centre.g, 128, 3);
    } else {
      EXPECT_EQ(centre.r, 255);
    }
    EXPECT_EQ(aside.r, 255);
  }
}
