// The player against small hand-made levels: running jumps up and down
// uniform slopes, full-speed runs into rises up to a vertical wall, sliding
// along a wall, dropping off a ledge and jumping at a floating closed box.
// Whatever the level, the player must never end inside or under it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "CollisionGrid.h"
#include "PlayField.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

// A level of 16 x 24 cells with its corner at (-400, -400): x from -400 to
// 400, z from -400 to 800.
const float ORIGIN = -400.0f;
const int COLUMNS = 16, ROWS = 24;

class PlayerCollision : public testing::Test {
 protected:
  void TearDown() override { ReleaseLevelModel(&LevelModel); }

  static void Build(const std::function<float(float, float)>& height,
                    const std::function<void(GridCells*)>& more = nullptr) {
    GridCells cells = EmptyGridCells(ROWS, COLUMNS);
    AddHeightfield(&cells, ORIGIN, ORIGIN, 10.0f, height);
    if (more) more(&cells);
    BuildCollisionGrid(ROWS, COLUMNS, ORIGIN, ORIGIN, cells);
  }

  // Frames with up held (and jump pressed on the given frame), watched;
  // after a jump, stops settle frames after the first landing. False with the
  // watch's fault when the run failed, or when the jump never came down.
  static bool Run(int frames, int jumpFrame, SurfaceWatch* watch, int settle = 40) {
    int landedAt = -1;
    // Not ending on a frame whose landing the floor test completes only on the next.
    for (int i = 0; i < frames || watch->wasInside; i++) {
      ReleaseKeys();
      PlayKeys[SDL_SCANCODE_UP] = 1;
      PlayKeys[SDL_SCANCODE_LCTRL] = i == jumpFrame;
      StepMainGame();
      if (!watch->Check()) return false;
      if (jumpFrame >= 0 && i > jumpFrame && landedAt < 0 && Player[0].inAir == 0) landedAt = i;
      if (landedAt >= 0 && i >= landedAt + settle && !watch->wasInside) break;
    }
    if (jumpFrame >= 0 && landedAt < 0) watch->fault = "the jump never came down";
    return watch->fault.empty();
  }
};

// The run ended outside the level (the watch saw it stay over the level).
bool EndsOutside(std::string* why) {
  const PlayerData& p = Player[0];
  float depth = FindDepthInside(p.xPos, p.yPos, p.zPos);
  char text[120];
  snprintf(text, sizeof text, "ends at %.2f, %.2f, %.2f in the air: %d, %.2f inside", p.xPos, p.yPos, p.zPos, p.inAir,
           depth);
  *why = text;
  return depth < 0.05f;
}

}  // namespace

// Jumps after 47 run-up lengths, up and down slopes y = s z from 0.05 to 1.0
// (3 to 45 degrees): every one lands back on the slope.
TEST_F(PlayerCollision, RunningJumpsUpAndDownUniformSlopes) {
  const float slopes[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.75f, 1.0f};
  int total = 0;
  for (float s : slopes) {
    Build([s](float, float z) { return s * z; });
    StartPlay();
    for (int dir : {1, -1}) {
      int failures = 0;
      std::string first;
      for (int runUp = 8; runUp < 8 + 47 * 4; runUp += 4) {
        ASSERT_TRUE(PlacePlayer(0, dir > 0 ? -350.0f : 650.0f, 0, (float)dir, 0));
        SurfaceWatch watch;
        std::string why;
        bool ok = Run(runUp + 400, runUp, &watch) && EndsOutside(&why);
        if (!ok && first.empty()) first = "run-up " + std::to_string(runUp) + ": " + watch.fault + why;
        failures += !ok;
      }
      printf("slope %.2f %s: %d of 47 jumps end inside or under the ground\n", s, dir > 0 ? "up" : "down", failures);
      EXPECT_EQ(failures, 0) << "slope " << s << (dir > 0 ? " up" : " down") << ", first: " << first;
      total += failures;
    }
  }
  printf("in all: %d\n", total);
}

// Full-speed runs into a rise of h over 10 units (and into a vertical wall),
// arriving at 20 different points of the step: the player climbs it or stops
// at its foot, and never ends inside or under it.
TEST_F(PlayerCollision, FullSpeedRunsIntoRisesUpToVertical) {
  const float rises[] = {5, 10, 15, 20, 30, 60, 100, 0};  // 0: a vertical wall 60 high
  for (float h : rises) {
    if (h > 0) {
      Build([h](float, float z) { return z <= 100 ? 0.0f : (z >= 110 ? h : h * (z - 100) / 10); });
    } else {
      Build([](float, float) { return 0.0f; },
            [](GridCells* cells) { AddBox(cells, ORIGIN, ORIGIN, -400, 400, -5, 60, 100, 300); });
    }
    StartPlay();
    int failures = 0;
    std::string first;
    for (int k = 0; k < 20; k++) {
      ASSERT_TRUE(PlacePlayer(0, 40 - 0.12f * k, 0, 1, 2.4f));
      SurfaceWatch watch;
      std::string why;
      bool ok = Run(100, -1, &watch) && EndsOutside(&why);
      if (!ok && first.empty()) first = watch.fault + why;
      failures += !ok;
    }
    printf("rise %s: %d of 20 runs end inside or under the ground\n",
           h > 0 ? std::to_string((int)h).c_str() : "vertical", failures);
    EXPECT_EQ(failures, 0) << "rise " << h << ", first: " << first;
  }
}

namespace {

// Steps one frame with no key held at a fixed ground speed and heading, so
// that the camera's swing does not turn the run: the frame's own speed is
// the given one after its 0.012 of friction.
void StepAtSpeed(float speed, float heading) {
  Player[0].speed = speed + 0.012f;
  Player[0].heading = heading;
  ReleaseKeys();
  StepMainGame();
}

}  // namespace

// Full speed into a vertical wall from the front, at 45 degrees and running
// along it: the player keeps the floor, never passes the face, and slides
// along it at the speed's component along the face.
TEST_F(PlayerCollision, SlidesAlongAVerticalWall) {
  struct Case {
    const char* name;
    float startX, startZ, dirX, dirZ;
    float alongSpeed;  // expected steady speed along the face (+x)
  } cases[] = {
      {"from the front", 0, 60, 0, 1, 0.0f},
      {"at 45 degrees", -100, 60, 1, 1, 2.4f * 0.70710678f},
      {"along the face", -100, 97, 1, 0, 2.4f},
  };
  for (const Case& c : cases) {
    Build([](float, float) { return 0.0f; },
          [](GridCells* cells) { AddBox(cells, ORIGIN, ORIGIN, -400, 400, -5, 40, 100, 150); });
    StartPlay();
    ASSERT_TRUE(PlacePlayer(c.startX, c.startZ, c.dirX, c.dirZ, 2.4f));
    float heading = Player[0].heading;
    SurfaceWatch watch;
    float lastX = Player[0].xPos;
    for (int frame = 0; frame < 90; frame++) {
      StepAtSpeed(2.4f, heading);
      const PlayerData& p = Player[0];
      ASSERT_TRUE(watch.Check()) << c.name << ": " << watch.fault;
      ASSERT_EQ(p.inAir, 0) << c.name << ": lost the floor at frame " << frame;
      ASSERT_NEAR(p.yPos, 0.0f, 1e-3f) << c.name << " at frame " << frame;
      ASSERT_LT(p.zPos, 100.0f) << c.name << ": into the wall at frame " << frame;
      // Once at the face, the run goes on along it at the expected speed.
      if (frame >= 40) { EXPECT_NEAR(p.xPos - lastX, c.alongSpeed, 1e-3f) << c.name << " at frame " << frame; }
      lastX = p.xPos;
    }
    EXPECT_GT(Player[0].zPos, 95.0f) << c.name << ": stopped short of the face";
  }
}

// Off the edge of a raised block at a trot and at full speed: the player
// falls under gravity and lands on the lower ground where the floor test
// finds it, one frame after the step that passes it.
TEST_F(PlayerCollision, RunningOffAnEdgeFallsAndLands) {
  for (float speed : {0.6f, 2.4f}) {
    Build([](float, float) { return 0.0f; },
          [](GridCells* cells) { AddBox(cells, ORIGIN, ORIGIN, -40, 40, 0, 30, -50, 100); });
    StartPlay();
    ASSERT_TRUE(PlacePlayer(0, 90, 0, 1, speed));
    float heading = Player[0].heading;
    int airFrames = 0;
    bool landed = false;
    float lastY = Player[0].yPos, lastFall = 0;
    for (int frame = 0; frame < 200 && !landed; frame++) {
      StepAtSpeed(speed, heading);
      const PlayerData& p = Player[0];
      if (p.inAir) {
        // Gravity: each falling step is 0.05 longer than the one before.
        float fall = lastY - p.yPos;
        if (airFrames >= 2) { EXPECT_NEAR(fall - lastFall, 0.05f, 1e-4f) << "speed " << speed << " frame " << frame; }
        lastFall = fall;
        airFrames++;
      } else if (airFrames > 0) {
        landed = true;
      }
      lastY = p.yPos;
    }
    ASSERT_TRUE(landed) << "speed " << speed;
    EXPECT_NEAR(Player[0].yPos, 0.0f, 1e-3f);
    EXPECT_GT(Player[0].zPos, 100.0f);
    // A 30-unit drop from rest takes about sqrt(2 * 30 / 0.05) = 35 frames.
    EXPECT_NEAR(airFrames, 35, 2) << "speed " << speed;
  }
}

namespace {

// The floating box of these tests: a stone step 6 thick with its top at 22,
// like the first step of the default level.
const float BOX_X0 = -25, BOX_X1 = 25, BOX_Y0 = 16, BOX_Y1 = 22, BOX_Z0 = -25, BOX_Z1 = 25;

// Is the point inside the box (its faces shrunk by a hair)?
bool IsInsideBox(const float a[3]) {
  return a[0] > BOX_X0 + 0.01f && a[0] < BOX_X1 - 0.01f && a[1] > BOX_Y0 + 0.01f && a[1] < BOX_Y1 - 0.01f &&
         a[2] > BOX_Z0 + 0.01f && a[2] < BOX_Z1 - 0.01f;
}

// Does the segment from a to b pass through the box's inside (its faces
// shrunk by a hair, so touching them does not count)? The slab test.
bool CrossesBoxInside(const float a[3], const float b[3]) {
  const float lo[3] = {BOX_X0 + 0.01f, BOX_Y0 + 0.01f, BOX_Z0 + 0.01f};
  const float hi[3] = {BOX_X1 - 0.01f, BOX_Y1 - 0.01f, BOX_Z1 - 0.01f};
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; i++) {
    float d = b[i] - a[i];
    if (std::fabs(d) < 1e-9f) {
      if (a[i] <= lo[i] || a[i] >= hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - a[i]) / d, tb = (hi[i] - a[i]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::fmax(t0, ta);
    t1 = std::fmin(t1, tb);
    if (t0 >= t1) return false;
  }
  return true;
}

}  // namespace

// Jumps at a floating box from below it and from beside it, at three speeds
// and many take-off points: the player's path never passes through the box,
// it ends a frame inside it only as a landing on its top does (the landing
// test finds the top from below on the next frame), it never stands on the
// box's underside, and every jump comes down on the ground or on the top.
TEST_F(PlayerCollision, JumpsAtAFloatingBoxNeverGoInsideIt) {
  Build([](float, float) { return 0.0f; },
        [](GridCells* cells) { AddBox(cells, ORIGIN, ORIGIN, BOX_X0, BOX_X1, BOX_Y0, BOX_Y1, BOX_Z0, BOX_Z1); });
  StartPlay();
  int onTop = 0, runs = 0;
  for (float speed : {0.0f, 1.2f, 2.4f}) {
    for (int k = 0; k < 30; k++) {
      // Standing still: take-off points under the box and around its edge;
      // running (the jump comes after 20 frames): take-offs from far before
      // the side facing south up to under the box.
      float startZ = speed == 0 ? -30.0f + 2.0f * k : -150.0f + 3.0f * k;
      ASSERT_TRUE(PlacePlayer(0, startZ, 0, 1, speed, 10.0f));  // on the ground, under the box or before it
      float heading = Player[0].heading;
      SurfaceWatch watch;
      bool left = false;
      std::string what = "speed " + std::to_string(speed) + " from z " + std::to_string(startZ);
      for (int frame = 0; frame < 240; frame++) {
        const PlayerData& p = Player[0];
        float from[3] = {p.xPos, p.yPos, p.zPos};
        Player[0].jumpPressed = 0;
        if (frame == 20) PlayKeys[SDL_SCANCODE_LCTRL] = 1;
        Player[0].speed = speed + 0.012f;
        Player[0].heading = heading;
        StepMainGame();
        ReleaseKeys();
        float to[3] = {p.xPos, p.yPos, p.zPos};
        bool wasInside = IsInsideBox(from), inside = IsInsideBox(to);
        ASSERT_FALSE(CrossesBoxInside(from, to) && !wasInside && !inside)
            << what << ": through the box at frame " << frame << " to " << to[0] << ", " << to[1] << ", " << to[2];
        ASSERT_FALSE(inside && p.inAir == 0) << what << ": standing inside the box at frame " << frame;
        ASSERT_FALSE(wasInside && !(p.inAir == 0 && std::fabs(p.yPos - BOX_Y1) < 1e-3f))
            << what << ": inside the box for a second frame, or out of it but not onto its top, at frame " << frame;
        ASSERT_TRUE(watch.Check()) << what << ": " << watch.fault;
        ASSERT_FALSE(p.inAir == 0 && std::fabs(p.yPos - BOX_Y0) < 0.5f) << what << ": on the box's underside";
        left |= p.inAir != 0;
        // Done once down on the ground or the top (a jump that meets the
        // side while falling may land on it and run up it first).
        bool down = std::fabs(p.yPos) < 1e-3f || std::fabs(p.yPos - BOX_Y1) < 1e-3f;
        if (left && p.inAir == 0 && down && frame > 60) break;
      }
      const PlayerData& p = Player[0];
      bool top = std::fabs(p.yPos - BOX_Y1) < 1e-3f;
      EXPECT_TRUE(p.inAir == 0 && (top || std::fabs(p.yPos) < 1e-3f)) << what << ": ends at " << p.yPos;
      onTop += top;
      runs++;
    }
  }
  // Some of the running jumps clear the side and land on the top.
  EXPECT_GT(onTop, 0);
  printf("%d of %d jumps at the box land on its top\n", onTop, runs);
}
