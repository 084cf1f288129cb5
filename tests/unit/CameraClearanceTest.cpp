// The chase camera: its band distance near yaw 0 and pi, and the eye the
// frame is drawn from, pulled in before the level when a face comes between
// the player and the camera and left exactly at the camera otherwise.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "CollisionGrid.h"
#include "DataFolder.h"
#include "PlayField.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

float CameraDistance() { return std::hypot(CameraPosition.x - Player[0].xPos, CameraPosition.z - Player[0].zPos); }

// One frame at a fixed speed and heading with the given keys held (no
// direction key, so the camera's swing does not turn the run).
void StepHolding(float speed, float heading, SDL_Scancode key = SDL_SCANCODE_UNKNOWN) {
  Player[0].speed = speed + 0.012f;
  Player[0].heading = heading;
  ReleaseKeys();
  if (key != SDL_SCANCODE_UNKNOWN) PlayKeys[key] = 1;
  StepMainGame();
}

class CameraClearance : public testing::Test {
 protected:
  void TearDown() override { ReleaseLevelModel(&LevelModel); }
};

}  // namespace

// A camera a hair off the line the player runs along (x = 300, where a
// float's step is coarse), behind it running north (yaw near 0) or running
// south (yaw near pi): a straight run keeps it within the band, where the
// quotient of the sideways offset and the yaw's sine let it trail to 63.
TEST_F(CameraClearance, BandHoldsNearYawZeroAndPi) {
  GridCells cells = EmptyGridCells(40, 4);
  AddHeightfield(&cells, 200, -1000, 10.0f, [](float, float) { return 0.0f; });
  BuildCollisionGrid(40, 4, 200, -1000, cells);
  StartPlay();
  for (float side : {1.0f, -1.0f}) {
    for (float off : {0.0001f, 0.001f, -0.0001f}) {
      ASSERT_TRUE(PlacePlayer(300, -side * 300.0f, 0, side, 2.4f));
      CameraPosition = {300.0f + off, 15, -side * 345.0f};
      float heading = Player[0].heading;
      float farthest = 0;
      for (int frame = 0; frame < 200; frame++) {
        Player[0].xPos = 300;  // the run keeps to its line
        StepHolding(2.4f, heading);
        farthest = std::fmax(farthest, CameraDistance());
      }
      EXPECT_LE(farthest, 60.001f) << "side " << side << " off " << off;
    }
  }
}

// Where the sine of the yaw is not small the band measures the distance as
// the sideways offset over the sine, bit for bit; near 0 and pi, and on the
// player's line, it takes the true distance, which that quotient equals.
TEST_F(CameraClearance, BandDistanceIsTheQuotientWhereThatHolds) {
  std::mt19937 random(5);
  for (int i = 0; i < 2000; i++) {
    float angle = (float)(random() % 62832) * 0.0001f;
    float distance = 10.0f + (float)(random() % 700) * 0.1f;
    float across = -distance * std::sin(angle), along = distance * std::cos(angle);
    float t = std::atan(-along / -across);  // the camera's yaw as the camera step computes it
    float yaw = 0 < -across ? t + 1.5707964f : t - 1.5707964f;
    float s = (float)Sin(yaw);
    float d = FindCameraDistance(across, along, s);
    if (std::fabs(s) >= 0.05f)
      EXPECT_EQ(d, std::fabs(across / s)) << "angle " << angle;
    else
      EXPECT_NEAR(d, distance, 1e-3f * distance) << "angle " << angle;
  }
  EXPECT_EQ(FindCameraDistance(0, -45, 0), 45.0f);              // on the line behind: 0/0 before
  EXPECT_EQ(FindCameraDistance(0, 45, -8.742278e-08f), 45.0f);  // on the line ahead: 0 before
}

// On open ground nothing comes between the player and the camera: the eye is
// the camera's place, bit for bit, every frame.
TEST_F(CameraClearance, OpenGroundDrawsFromTheCameraItself) {
  GridCells cells = EmptyGridCells(16, 16);
  AddHeightfield(&cells, -400, -400, 10.0f, [](float x, float z) { return 4.0f * std::sin(x / 50.0f); });
  BuildCollisionGrid(16, 16, -400, -400, cells);
  StartPlay();
  ASSERT_TRUE(PlacePlayer(0, -200, 0, 1, 0));
  for (int frame = 0; frame < 300; frame++) {
    ReleaseKeys();
    PlayKeys[SDL_SCANCODE_UP] = 1;
    PlayKeys[SDL_SCANCODE_LEFT] = frame % 100 < 30;
    PlayKeys[SDL_SCANCODE_LCTRL] = frame % 50 == 0;
    PlayKeys[SDL_SCANCODE_Z] = frame > 200;
    StepMainGame();
    Vector3D eye;
    FindDrawnEye(&eye);
    ASSERT_EQ(eye.x, CameraPosition.x) << "frame " << frame;
    ASSERT_EQ(eye.y, CameraPosition.y) << "frame " << frame;
    ASSERT_EQ(eye.z, CameraPosition.z) << "frame " << frame;
  }
}

// A wall between the player and the camera pulls the eye in at once, to
// before the wall; when the wall no longer stands between, the eye eases
// back out over some frames and ends exactly at the camera again.
TEST_F(CameraClearance, PulledInAtOnceAndEasedOut) {
  ASSERT_TRUE(StartPlayBehindWall());
  StepHolding(0, Player[0].heading);
  Vector3D eye;
  FindDrawnEye(&eye);
  EXPECT_GT(eye.z, -20.0f) << "the eye stays behind the wall";
  EXPECT_LT(eye.z, -5.0f);
  // The camera orbits round to the open side; the eye comes back out.
  int frames = 0;
  float lastPull = 1e9f;
  for (; frames < 400; frames++) {
    StepHolding(0, Player[0].heading, SDL_SCANCODE_Z);
    FindDrawnEye(&eye);
    float pull = std::hypot(CameraPosition.x - eye.x, CameraPosition.z - eye.z);
    if (pull == 0 && eye.y == CameraPosition.y) break;
    if (CameraPosition.z > 0) {
      EXPECT_LE(pull, lastPull + 1e-3f) << "eases out, frame " << frames;
      lastPull = pull;
    }
  }
  EXPECT_LT(frames, 400) << "never back at the camera";
}

// The baked level: running along the foot of the mesa's west cliff while
// the camera orbits the player, the camera itself goes into the rock, but
// the eye the frame is drawn from never does: looking straight down from
// high above it, the first surface lies below the eye.
TEST(BakedCamera, EyeStaysOutOfTheMesaAlongItsFoot) {
  ASSERT_EQ(chdir(GetRunFolder().c_str()), 0);
  LoadLevelModel(&LevelModel, "Data/Levels/TestZone/Act1.lmf");
  ASSERT_GT(LevelModel.rows, 0) << "no baked level";
  StartPlay();
  int cameraInside = 0, frames = 0;
  for (SDL_Scancode orbit : {SDL_SCANCODE_Z, SDL_SCANCODE_X}) {
    ASSERT_TRUE(PlacePlayer(436, -235, 0, 1, 1.0f, 40.0f));
    float heading = Player[0].heading;
    for (int frame = 0; frame < 190; frame++, frames++) {
      StepHolding(1.0f, heading, orbit);
      float top;
      ASSERT_TRUE(FindTopSurface(CameraPosition.x, CameraPosition.z, &top));
      cameraInside += top > CameraPosition.y;
      Vector3D eye;
      FindDrawnEye(&eye);
      ASSERT_TRUE(FindTopSurface(eye.x, eye.z, &top));
      ASSERT_LE(top, eye.y) << "the eye inside the level at frame " << frames << ": " << eye.x << ", " << eye.y << ", "
                            << eye.z;
    }
    EXPECT_LT(Player[0].zPos, -30.0f) << "ran onto the ramp";
    EXPECT_LT(Player[0].xPos, 450.0f);
  }
  EXPECT_GT(cameraInside, 20) << "the camera never went into the mesa: the run shows nothing";
  printf("the camera was inside the level on %d of %d frames\n", cameraInside, frames);
  ReleaseLevelModel(&LevelModel);
}
