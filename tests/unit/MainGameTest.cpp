// Whole main-game frames driven by a key array the test owns: the player's
// control and chase camera, the pause and the clock, the level's fade colours
// and the look-at, and scripted runs over the baked level.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/Reader.h"
#include "assets/Writer.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

uint8_t TestKeys[512];

void UseTestKeys() { keys = TestKeys; }
void Hold(SDL_Scancode code, bool down) { TestKeys[code] = down ? 1 : 0; }
void ReleaseAll() {
  for (uint8_t& k : TestKeys) k = 0;
}

// A flat floor at y = 0 of cells x cells around the origin, with an optional
// second floor (a platform) at platformY over the middle four cells.
void LoadFlatLevel(int cells = 16, float platformY = 0) {
  LevelSource src;
  src.layerCount = 1;
  src.columns = src.rows = (uint16_t)cells;
  src.originX = src.originZ = -25.0f * cells;
  src.blocks.resize((size_t)cells * cells);
  for (int r = 0; r < cells; r++)
    for (int c = 0; c < cells; c++) {
      LevelMeshSource& m = src.blocks[GetLevelBlockIndex(&src, r, c, 0)];
      float x0 = src.originX + 50.0f * c, z0 = src.originZ + 50.0f * r;
      auto quad = [&](float y) {
        uint16_t base = (uint16_t)m.vertices.size();
        // Wound so (Q - P) x (R - P) points up.
        m.vertices.push_back({x0, y, z0, 0, 1, 0, 0, 0});
        m.vertices.push_back({x0, y, z0 + 50, 0, 1, 0, 0, 1});
        m.vertices.push_back({x0 + 50, y, z0, 0, 1, 0, 1, 0});
        m.vertices.push_back({x0 + 50, y, z0 + 50, 0, 1, 0, 1, 1});
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) m.indices.push_back(base + i);
      };
      quad(0);
      bool middle = std::abs(r - cells / 2 + 0.5f) < 1 && std::abs(c - cells / 2 + 0.5f) < 1;
      if (platformY != 0 && middle) quad(platformY);
    }
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &src);
  ASSERT_TRUE(ReadLevelModel(&LevelModel, bytes.data(), bytes.size()));
}

// One running frame of logic: what the driver runs, without drawing.
void Frame() { StepMainGame(); }

// Starts a game: the set-up call, then the player stands on the floor.
void StartGame() {
  UseTestKeys();
  ReleaseAll();
  ASSERT_FALSE(StepMainGame());
  Frame();
}

}  // namespace

// ---- Keys, speed and turning ----

TEST(PlayerControl, SpeedRampsUpAndBackDown) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_UP, true);
  float last = Player[0].speed;
  for (int i = 0; i < 10; i++) {
    Frame();
    EXPECT_NEAR(Player[0].speed - last, 0.012f, 1e-5f) << "frame " << i;
    last = Player[0].speed;
  }
  for (int i = 0; i < 300; i++) Frame();
  EXPECT_GE(Player[0].speed, 2.4f);
  EXPECT_LE(Player[0].speed, 2.4121f);
  Hold(SDL_SCANCODE_UP, false);
  last = Player[0].speed;
  Frame();
  EXPECT_NEAR(last - Player[0].speed, 0.012f, 1e-5f);
  for (int i = 0; i < 300; i++) Frame();
  EXPECT_EQ(Player[0].speed, 0.0f);
}

TEST(PlayerControl, ReversingTurnsEightAFrameWithFriction) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_UP, true);
  for (int i = 0; i < 50; i++) Frame();
  Hold(SDL_SCANCODE_UP, false);
  Hold(SDL_SCANCODE_DOWN, true);
  for (int i = 1; i <= 16; i++) {
    float before = Player[0].speed;
    Frame();
    EXPECT_EQ(Player[0].angle, 8 * i);
    EXPECT_NEAR(Player[0].speed - before, -0.01f + 0.012f, 1e-5f);
  }
  float before = Player[0].speed;
  Frame();
  EXPECT_EQ(Player[0].angle, 128);
  EXPECT_NEAR(Player[0].speed - before, 0.012f, 1e-5f);
}

TEST(PlayerControl, DirectionKeysGiveTheShortTurn) {
  UseTestKeys();
  struct Case {
    int angle;
    bool left, right, up, down;
    int wantAngle, target;
  } cases[] = {
      {200, true, false, false, false, -56, 64},  // left from 200 turns through 0
      {0, true, true, false, false, 256, 128},    // left with right: towards the camera
      {10, false, true, false, false, 266, 192},
      {200, false, false, true, false, 200, 256},  // up past 128 asks for a full turn
      {100, false, true, true, false, 100, 96},
      {0, true, false, false, true, 0, 96},
  };
  for (const Case& c : cases) {
    Player[0].angle = c.angle;
    ReleaseAll();
    Hold(SDL_SCANCODE_LEFT, c.left);
    Hold(SDL_SCANCODE_RIGHT, c.right);
    Hold(SDL_SCANCODE_UP, c.up);
    Hold(SDL_SCANCODE_DOWN, c.down);
    ProcessPlayerInput();
    EXPECT_EQ(Player[0].angle, c.wantAngle) << "from " << c.angle;
    EXPECT_EQ(Player[0].targetAngle, c.target) << "from " << c.angle;
    EXPECT_EQ(Player[0].moving, 1);
  }
}

TEST(PlayerControl, NoDirectionKeepsTheHeadingWhileTheCameraTurns) {
  LoadFlatLevel();
  StartGame();
  Player[0].heading = 0.7f;
  Player[0].speed = 1.0f;
  Hold(SDL_SCANCODE_Z, true);
  for (int i = 0; i < 20; i++) Frame();
  EXPECT_EQ(Player[0].heading, 0.7f);
  EXPECT_NE(CameraRotateY, 0.0f);
}

// ---- Jumping and landing ----

TEST(PlayerControl, JumpRisesThenLandsOnTheFloor) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_LCTRL, true);
  Frame();
  EXPECT_EQ(Player[0].inAir, 1);
  EXPECT_FLOAT_EQ(Player[0].yVelocity, 2.0f);
  float want = 2.0f;
  for (int i = 0; i < 5; i++) {
    Frame();  // still held: one jump per press
    want -= 0.05f;
    EXPECT_NEAR(Player[0].yVelocity, want, 1e-5f);
  }
  Hold(SDL_SCANCODE_LCTRL, false);
  int frames = 0;
  while (Player[0].inAir && frames < 200) {
    Frame();
    frames++;
  }
  EXPECT_EQ(Player[0].inAir, 0);
  EXPECT_NEAR(Player[0].yPos, 0.0f, 1e-3f);
  EXPECT_GT(frames, 60);
}

// The landing test runs only while falling: a jump passes up through a
// platform and lands on it on the way down.
TEST(PlayerControl, JumpPassesUpThroughAPlatformAndLandsOnIt) {
  LoadFlatLevel(16, 10.0f);
  StartGame();
  Hold(SDL_SCANCODE_LCTRL, true);
  float highest = 0;
  for (int i = 0; i < 200; i++) {
    Frame();
    highest = std::max(highest, Player[0].yPos);
  }
  EXPECT_GT(highest, 30.0f);
  EXPECT_EQ(Player[0].inAir, 0);
  EXPECT_NEAR(Player[0].yPos, 10.0f, 1e-3f);
}

// ---- The chase camera ----

// At the start both stand on x = 0 with yaw 0: the band must still pull the
// camera along when the player runs straight ahead.
TEST(PlayerCamera, StartOfGameRunIsChased) {
  LoadFlatLevel(40);
  StartGame();
  Hold(SDL_SCANCODE_UP, true);
  for (int i = 0; i < 400; i++) {
    Frame();
    float dz = Player[0].zPos - CameraPosition.z;
    ASSERT_LE(std::fabs(dz), 60.0f + 2.5f) << "frame " << i;
    ASSERT_EQ(Player[0].xPos, 0.0f);
  }
  EXPECT_GT(Player[0].zPos, 400.0f);
}

TEST(PlayerCamera, BandCases) {
  // At the player's x and ahead of it: yaw pi, pushed out to 32.
  Player[0] = PlayerData{};
  CameraPosition = {0, 15, 10};
  ProcessPlayerCamera();
  EXPECT_FLOAT_EQ(CameraRotateY, 3.1415927f);
  EXPECT_NEAR(CameraPosition.z, 32.0f, 1e-4f);
  // Behind on the x line: the 0/0 case measured along z.
  CameraPosition = {0, 15, -100};
  ProcessPlayerCamera();
  EXPECT_EQ(CameraRotateY, 0.0f);
  EXPECT_FLOAT_EQ(CameraPosition.z, -60.0f);
  CameraPosition = {0, 15, -45};
  ProcessPlayerCamera();
  EXPECT_FLOAT_EQ(CameraPosition.z, -45.0f);
  // Off the line, inside the band: it stays; closer than 32: pushed out.
  CameraPosition = {30, 15, -30};
  ProcessPlayerCamera();
  EXPECT_FLOAT_EQ(CameraPosition.x, 30.0f);
  CameraPosition = {10, 15, -10};
  ProcessPlayerCamera();
  EXPECT_NEAR(std::hypot(CameraPosition.x, CameraPosition.z), 32.0f, 1e-3f);
}

// ---- Debug mode ----

TEST(DebugMode, ToggleSeenInTheSameFrameAndCameraDrifts) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_LSHIFT, true);
  uint8_t clock = TimeCount;
  Frame();
  EXPECT_EQ(Debug, 1);
  EXPECT_EQ(TimeCount, clock);  // the toggling frame already skips the world step
  Frame();
  EXPECT_EQ(Debug, 1);  // held: no second toggle
  Hold(SDL_SCANCODE_LSHIFT, false);
  float y = Player[0].yPos, cy = CameraPosition.y;
  Hold(SDL_SCANCODE_Z, true);
  Hold(SDL_SCANCODE_UP, true);
  for (int i = 0; i < 10; i++) Frame();
  EXPECT_NEAR(Player[0].yPos - y, 10.0f, 1e-4f);
  EXPECT_NEAR(CameraPosition.y - cy, 12.0f, 1e-4f);
  EXPECT_EQ(TimeCount, clock);
  // Ctrl places a spring, X a ring, once per press.
  ReleaseAll();
  Hold(SDL_SCANCODE_LCTRL, true);
  Hold(SDL_SCANCODE_X, true);
  Frame();
  Frame();
  EXPECT_EQ(LevelObjects[868].kind, OBJECT_SPRING);
  EXPECT_EQ(LevelObjects[869].kind, OBJECT_RING);
  EXPECT_EQ(LevelObjects[870].kind, OBJECT_NONE);
}

TEST(DebugMode, DisabledToggleDoesNothing) {
  UseTestKeys();
  DebugEn = 0;
  Hold(SDL_SCANCODE_LSHIFT, true);
  ProcessPlayerInput();
  EXPECT_EQ(Debug, 0);
}

// ---- Falling out of the level ----

TEST(PlayerControl, FallenPlayerReturnsToTheStartAtRest) {
  LoadFlatLevel(4);
  StartGame();
  Player[0].xPos = 5000;  // beyond the grid: nothing to land on
  Player[0].speed = 2;
  int frames = 0;
  while (frames < 2000 && Player[0].xPos != 0) {
    Frame();
    frames++;
  }
  EXPECT_LT(frames, 2000);
  EXPECT_EQ(Player[0].zPos, 0.0f);
  EXPECT_EQ(Player[0].speed, 0.0f);
  EXPECT_EQ(Player[0].yVelocity, 0.0f);
  EXPECT_EQ(CameraRotateY, 0.0f);
  EXPECT_FLOAT_EQ(CameraPosition.z, -32.0f);
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_EQ(Player[0].inAir, 0);
  EXPECT_NEAR(Player[0].yPos, 0.0f, 1e-3f);
}

// ---- The driver: set-up, pause, clock ----

TEST(MainGame, FirstCallLaysOutOnly) {
  UseTestKeys();
  CameraPosition.x = 7;
  EXPECT_FALSE(StepMainGame());
  EXPECT_EQ(MainGameMode, 2);
  EXPECT_EQ(CameraPosition.x, 7.0f);
  EXPECT_EQ(CameraPosition.y, 10.0f);
  EXPECT_EQ(CameraPosition.z, -32.0f);
  EXPECT_EQ(LevelObjects[5].kind, OBJECT_RING);
  EXPECT_EQ(LevelObjects[5].x, -50.0f);
  EXPECT_EQ(LevelObjects[6].inUse, 0);
  EXPECT_EQ(LevelObjects[14].kind, OBJECT_SPRING);
  EXPECT_EQ(LevelObjects[14].y, 1.5f);
  EXPECT_EQ(ObjectLoop, 15);
  EXPECT_EQ(TimeCount, 0);
  EXPECT_TRUE(StepMainGame());
  EXPECT_EQ(TimeCount, 1);
}

TEST(MainGame, EnterPausesOncePerPressHoweverLong) {
  LoadFlatLevel();
  StartGame();
  for (int held : {1, 2, 10}) {
    Hold(SDL_SCANCODE_RETURN, true);
    uint8_t clock = TimeCount;
    for (int i = 0; i < held; i++) EXPECT_TRUE(StepMainGame());
    Hold(SDL_SCANCODE_RETURN, false);
    for (int i = 0; i < 5; i++) StepMainGame();
    EXPECT_EQ(PauseV, 1) << "held " << held;
    EXPECT_EQ(TimeCount, clock) << "held " << held;
    Hold(SDL_SCANCODE_RETURN, true);
    StepMainGame();  // the resuming frame advances
    EXPECT_EQ(PauseV, 0);
    EXPECT_EQ(TimeCount, (clock + 1) % 6);
    Hold(SDL_SCANCODE_RETURN, false);
    StepMainGame();
  }
}

TEST(MainGame, PauseFreezesPlayerObjectsAndAnimation) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_UP, true);
  for (int i = 0; i < 30; i++) Frame();
  Hold(SDL_SCANCODE_RETURN, true);
  Frame();
  PlayerData before = Player[0];
  float spin = AngleTimer;
  uint16_t timer = DravoAni.frameTimer;
  for (int i = 0; i < 20; i++) Frame();
  EXPECT_EQ(Player[0].zPos, before.zPos);
  EXPECT_EQ(Player[0].speed, before.speed);
  EXPECT_EQ(AngleTimer, spin);
  EXPECT_EQ(DravoAni.frameTimer, timer);
}

TEST(MainGame, ClockCountsFrames) {
  struct Case {
    int frames;
    uint8_t m, s, h;
  } cases[] = {{359, 0, 5, 90}, {360, 0, 6, 0}, {3600, 1, 0, 0}, {6, 0, 0, 10}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    Minutes = Seconds = SmallSeconds = TimeCount = 0;
    for (int i = 0; i < c.frames; i++) ProcessTime();
    EXPECT_EQ(Minutes, c.m) << c.frames;
    EXPECT_EQ(Seconds, c.s) << c.frames;
    EXPECT_EQ(SmallSeconds, c.h) << c.frames;
  }
}

TEST(MainGame, SecondGameContinuesTheFirst) {
  LoadFlatLevel();
  StartGame();
  Hold(SDL_SCANCODE_UP, true);
  for (int i = 0; i < 40; i++) Frame();
  float z = Player[0].zPos;
  LevelObjects[0].kind = OBJECT_NONE;  // as if collected
  SetGameMode(0);                      // back to the title; the main game's state stays
  SetGameMode(1);
  ReleaseAll();
  EXPECT_TRUE(StepMainGame());
  EXPECT_GT(Player[0].zPos, z);
  EXPECT_EQ(LevelObjects[0].kind, OBJECT_NONE);
}

// ---- Level colours and the look-at ----

TEST(LevelDraw, VertexFadeAndShade) {
  struct Case {
    float d, shade;
    uint32_t colour;
  } cases[] = {
      {0, 1.0f, 0xFFFFFFFF},
      {600, 1.0f, 0xFFFFFFFF},
      {800, 1.0f, 0x7FFFFFFF},
      {1000, 1.0f, 0x00FFFFFF},
      {5000, 0.5f, 0x007F7F7F},
      {700, 1.0f, 0xBFFFFFFF},
      {650, 0.25f, 0xDF3F3F3F},
      // A corrupt normal's brightness: grey 0, as the level's reader bakes it.
      {0, 1e30f, 0xFF000000},
      {0, NAN, 0xFF000000},
      {800, -1e20f, 0x7F000000},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLevelVertexColour(c.d, c.shade), c.colour) << c.d;
}

TEST(LevelDraw, LookStraightDownUsesZAsUp) {
  Matrix3D view;
  Vector3D eye = {5, 100, 7}, at = {5, 0, 7}, up = {0, 1, 0};
  CameraLook(&view, eye, at, up);
  // Column 1 is the up vector u: +z.
  EXPECT_NEAR(view.m[0][1], 0.0f, 1e-6f);
  EXPECT_NEAR(view.m[1][1], 0.0f, 1e-6f);
  EXPECT_NEAR(view.m[2][1], 1.0f, 1e-6f);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_TRUE(std::isfinite(view.m[r][c]));
  // The eye maps to the origin; MatrixInversed carries no translation.
  float ex = eye.x * view.m[0][0] + eye.y * view.m[1][0] + eye.z * view.m[2][0] + view.m[3][0];
  float ez = eye.x * view.m[0][2] + eye.y * view.m[1][2] + eye.z * view.m[2][2] + view.m[3][2];
  EXPECT_NEAR(ex, 0.0f, 1e-4f);
  EXPECT_NEAR(ez, 0.0f, 1e-4f);
  for (int c = 0; c < 3; c++) EXPECT_EQ(MatrixInversed.m[3][c], 0.0f);
  // Rows of the inverse are s, u, f: the transpose of the view's block.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(MatrixInversed.m[r][c], view.m[c][r], 1e-5f);
}

TEST(LevelDraw, TargetOnTheEyeKeepsTheLastView) {
  Matrix3D view;
  Vector3D eye = {1, 2, 3}, at = {1, 2, 50}, up = {0, 1, 0};
  CameraLook(&view, eye, at, up);
  Matrix3D kept = view, keptInverse = MatrixInversed;
  CameraLook(&view, eye, eye, up);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(view.m[r][c], kept.m[r][c]);
      EXPECT_EQ(MatrixInversed.m[r][c], keptInverse.m[r][c]);
    }
}
