// Frame-for-frame traces of the player's movement where the floor-only step
// keeps the player on the surface: runs, turns, jumps and rolls on flat
// ground, down and up uniform slopes, over rolling hills, and off a ledge onto
// lower ground. Each trace (every field of the player record, the camera and
// the tilt, bit for bit, every frame) is folded into one hash; the hashes were
// recorded with the floor-only step before walls, swept landings and the
// camera's clearance existed, so any change to these frames shows here.
//
// KELTO_PRINT_TRACES=1 prints every frame (floats in hex), for comparing a
// changed step with the recorded one frame by frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "CollisionGrid.h"
#include "PlayField.h"
#include "assets/Reader.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

// A level of 16 x 24 cells with its corner at (-400, -400).
const float ORIGIN = -400.0f;
const int COLUMNS = 16, ROWS = 24;

void BuildLevel(const std::function<void(GridCells*)>& add) {
  GridCells cells = EmptyGridCells(ROWS, COLUMNS);
  add(&cells);
  BuildCollisionGrid(ROWS, COLUMNS, ORIGIN, ORIGIN, cells);
}

void BuildGround(const std::function<float(float, float)>& height) {
  BuildLevel([&](GridCells* cells) { AddHeightfield(cells, ORIGIN, ORIGIN, 10.0f, height); });
}

// Keys held over a span of frames.
struct Span {
  int frames;
  bool up, down, left, right, jump, z, x;
};

struct Trace {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  int frames = 0;
  void Add(const void* data, size_t size) {
    const uint8_t* bytes = (const uint8_t*)data;
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
  }
  void AddFloat(float f) { Add(&f, sizeof f); }
  void AddInt(int32_t i) { Add(&i, sizeof i); }
};

void RecordFrame(Trace* trace, bool print) {
  const PlayerData& p = Player[0];
  const float floats[] = {p.xPos,
                          p.yPos,
                          p.zPos,
                          p.xVelocity,
                          p.yVelocity,
                          p.zVelocity,
                          p.floorProbeX,
                          p.floorProbeY,
                          p.floorProbeZ,
                          p.speed,
                          p.heading,
                          CameraPosition.x,
                          CameraPosition.y,
                          CameraPosition.z,
                          CameraRotateY,
                          CameraRotateX,
                          PlayerTargetRotationX,
                          PlayerTargetRotationZ,
                          PlayerJumpRotationX};
  const int32_t ints[] = {p.angle, p.targetAngle, p.state, p.inAir, p.moving, p.jumpPressed, CameraAirTimer};
  for (float f : floats) trace->AddFloat(f);
  for (int32_t i : ints) trace->AddInt(i);
  if (print) {
    printf("%4d", trace->frames);
    for (float f : floats) printf(" %a", f);
    for (int32_t i : ints) printf(" %d", i);
    printf("\n");
  }
  trace->frames++;
}

// Plays the spans (jump presses are separate presses every 40 frames while
// the span holds jump) and traces every frame.
Trace Play(const std::initializer_list<Span>& spans) {
  bool print = std::getenv("KELTO_PRINT_TRACES") != nullptr;
  Trace trace;
  SurfaceWatch watch;
  for (const Span& s : spans) {
    for (int i = 0; i < s.frames; i++) {
      ReleaseKeys();
      PlayKeys[SDL_SCANCODE_UP] = s.up;
      PlayKeys[SDL_SCANCODE_DOWN] = s.down;
      PlayKeys[SDL_SCANCODE_LEFT] = s.left;
      PlayKeys[SDL_SCANCODE_RIGHT] = s.right;
      PlayKeys[SDL_SCANCODE_LCTRL] = s.jump && i % 40 < 20;
      PlayKeys[SDL_SCANCODE_Z] = s.z;
      PlayKeys[SDL_SCANCODE_X] = s.x;
      StepMainGame();
      RecordFrame(&trace, print);
      // These runs keep to the surface, which is what makes them traces the
      // floor-only step already got right.
      EXPECT_TRUE(watch.Check()) << watch.fault;
    }
  }
  return trace;
}

struct Recorded {
  uint64_t hash;
  float x, y, z;  // where the trace ends
};

void ExpectTrace(const Trace& trace, const Recorded& want, const char* name) {
  const PlayerData& p = Player[0];
  EXPECT_EQ(trace.hash, want.hash) << name << ": the frames differ from the recorded ones; ends at " << std::hexfloat
                                   << p.xPos << ", " << p.yPos << ", " << p.zPos;
  EXPECT_EQ(p.xPos, want.x) << name;
  EXPECT_EQ(p.yPos, want.y) << name;
  EXPECT_EQ(p.zPos, want.z) << name;
  if (trace.hash != want.hash)
    printf("%s: {0x%016" PRIx64 "ull, %a, %a, %a}\n", name, trace.hash, p.xPos, p.yPos, p.zPos);
}

// Running, turning and jumping as a player would: a straight run, turns both
// ways, a reversal, rolls (jumps at speed) and the camera turned by Z and X.
const std::initializer_list<Span> PLAY = {
    {120, true, false, false, false, false, false, false}, {40, true, false, true, false, false, false, false},
    {60, true, false, false, false, true, false, false},   {30, false, true, false, false, false, false, false},
    {50, false, false, false, true, true, false, false},   {40, true, false, false, false, false, true, false},
    {60, false, false, false, false, false, false, false}, {40, true, false, false, false, true, false, true},
};

}  // namespace

// From the start of a game: the camera on the player's x line behind it.
TEST(MovementTrace, FlatGroundFromTheStart) {
  BuildGround([](float, float) { return 0.0f; });
  StartPlay();
  Trace trace = Play(PLAY);
  ExpectTrace(trace, {0xe3f476a6eea2d7d0ull, -0x1.bc6db8p+4, 0x1.48000cp+5, -0x1.047a2ap+7}, "flat from the start");
}

TEST(MovementTrace, FlatGroundStandingAndRunningJumps) {
  BuildGround([](float, float) { return 0.0f; });
  StartPlay();
  ASSERT_TRUE(PlacePlayer(30, 20, 1, 2, 0));
  Trace trace = Play({{100, false, false, false, false, true, false, false},
                      {200, true, false, false, false, true, false, false},
                      {100, false, false, true, false, true, false, false}});
  ExpectTrace(trace, {0x2b70167edf5e727dull, 0x1.00389ep+7, 0x1.e80008p+4, 0x1.16caecp+7}, "flat jumps");
}

// Down uniform slopes y = -s z: running north (downhill), turning a little
// either way, rolling (jumps at speed) and slowing down.
TEST(MovementTrace, DownUniformSlopes) {
  const float slopes[] = {0.1f, 0.3f, 0.6f, 1.0f};
  const Recorded recorded[] = {{0x9c921884198baa23ull, 0x1.f43e68p+7, 0x1.ad8b94p+4, 0x1.2a5bd6p+7},
                               {0x3436b7679a34b4b7ull, 0x1.ee22d2p+7, -0x1.2118bep+1, 0x1.22adbep+7},
                               {0xfd48dc55a63a102cull, 0x1.f63728p+7, 0x1.bbc828p+3, 0x1.00a256p+7},
                               {0xea218fa1d611d05aull, 0x1.ea6c46p+7, -0x1.edbe74p+6, 0x1.f8c058p+6}};
  for (int i = 0; i < 4; i++) {
    float s = slopes[i];
    BuildGround([s](float, float z) { return -s * z; });
    StartPlay();
    ASSERT_TRUE(PlacePlayer(0, -350, 0, 1, 0));
    Trace trace = Play({{100, true, false, false, false, false, false, false},
                        {20, true, false, true, false, false, false, false},
                        {60, true, false, false, false, true, false, false},
                        {40, true, false, false, true, false, false, false},
                        {60, true, false, false, false, true, false, false},
                        {40, false, false, false, false, false, false, false},
                        {60, true, false, false, false, true, false, false}});
    ExpectTrace(trace, recorded[i], ("down slope " + std::to_string(s)).c_str());
  }
}

// Up uniform slopes, on the ground only: runs and turns, no jumps.
TEST(MovementTrace, UpUniformSlopesOnTheGround) {
  const float slopes[] = {0.1f, 0.3f, 0.6f, 1.0f};
  const Recorded recorded[] = {{0x70a7cd398834e5dbull, 0x1.84ff44p+6, 0x1.9e8e6cp-4, 0x1.031904p+0},
                               {0x7fb384d27b821bb5ull, 0x1.78be76p+6, -0x1.d42b2cp+0, -0x1.8623fap+2},
                               {0xc32cdad573473911ull, 0x1.5129a8p+6, -0x1.e9e266p+3, -0x1.983caap+4},
                               {0xca3ba0229321a68eull, 0x1.f5d7p+5, -0x1.c01dbap+5, -0x1.c01dbap+5}};
  for (int i = 0; i < 4; i++) {
    float s = slopes[i];
    BuildGround([s](float, float z) { return s * z; });
    StartPlay();
    ASSERT_TRUE(PlacePlayer(0, -300, 0, 1, 0));
    Trace trace = Play({{150, true, false, false, false, false, false, false},
                        {40, true, false, true, false, false, false, false},
                        {60, true, false, false, true, false, false, false},
                        {60, false, false, false, false, false, false, false}});
    ExpectTrace(trace, recorded[i], ("up slope " + std::to_string(s)).c_str());
  }
}

// Rolling hills about 20 high and up to about 30 degrees steep.
TEST(MovementTrace, RollingHills) {
  BuildGround([](float x, float z) { return 10.0f * std::sin(x / 40.0f) * std::cos(z / 55.0f) + 0.02f * z; });
  StartPlay();
  ASSERT_TRUE(PlacePlayer(-100, -200, 1, 3, 0));
  Trace trace = Play(PLAY);
  ExpectTrace(trace, {0x02f0f47007adeedcull, -0x1.5efdaap+7, 0x1.0822e6p+5, -0x1.3bc31cp+8}, "hills");
}

// Running off the edge of a raised block onto the ground 30 below, at a
// trot and at full speed, then on across the ground.
TEST(MovementTrace, OffALedgeOntoLowerGround) {
  const float speeds[] = {0.6f, 2.4f};
  const Recorded recorded[] = {{0x2fe0cb3abeceb457ull, 0x1.4cc4c4p+6, 0x0p+0, 0x1.55749ap+8},
                               {0xf89c6222e8153837ull, 0x1.4cc4b8p+6, 0x0p+0, 0x1.dc3992p+8}};
  for (int i = 0; i < 2; i++) {
    BuildLevel([](GridCells* cells) {
      AddHeightfield(cells, ORIGIN, ORIGIN, 10.0f, [](float, float) { return 0.0f; });
      AddBox(cells, ORIGIN, ORIGIN, -40, 40, 0, 30, -50, 100);
    });
    StartPlay();
    ASSERT_TRUE(PlacePlayer(0, 60, 0, 1, speeds[i]));
    Trace trace = Play(
        {{160, true, false, false, false, false, false, false}, {40, true, false, false, true, false, false, false}});
    ExpectTrace(trace, recorded[i], ("off a ledge at " + std::to_string(speeds[i])).c_str());
  }
}
