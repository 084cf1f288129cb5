// Whole frames of play on a loaded level, driven by a key array: placing the
// player, holding keys, and watching that the player stays on the level.
#pragma once
#include <cstdint>
#include <string>

// The game reads the keyboard through keys: a test's own array, all up.
extern uint8_t PlayKeys[512];
// Points keys at PlayKeys, releases every key and runs the main game's
// set-up call (the first call of a run lays the level out).
void StartPlay();
// Releases every key.
void ReleaseKeys();

// The player at rest (or at speed) on the surface under (x, fromY, z),
// heading along (dirX, dirZ) with the camera 40 behind it, so that the up key
// runs that way. False when there is no surface under the point.
bool PlacePlayer(float x, float z, float dirX, float dirZ, float speed, float fromY = 2000.0f);
// Flat ground at y 0 with a wall across x -100 to 100, z -30 to -20, the
// player at rest at the origin facing +z and the camera behind the wall at
// (0, 15, -45), so that the wall stands between them. False when the player
// cannot be placed.
bool StartPlayBehindWall();

// How far (x, y, z) lies inside the level: the distance up to the first
// surface above it when that surface faces up (the point is behind it), 0
// when the first surface above faces down or there is none. Reads the cell
// models directly, leaving the floor test's globals alone.
float FindDepthInside(float x, float y, float z);

// Watches a run frame by frame: the player stays over the level's grid and
// is never caught inside the level three frames running, where caught means
// in the air or deeper than the ground probe reaches (2.6) straight down.
// A frame or two inside is how the floor-only step works, and it gets out
// again by itself: a landing dips under the floor that the next frame's
// landing test finds; a step onto a new slope, taken with the last slope's
// tilt, may end under it until the next frame's probe, tilted to the new
// slope, finds it; and running along a cliff's face (after landing on it)
// may step into the cliff where two faces meet for two frames until the
// tilted probe finds the way out. Shallow dips on the ground may last:
// following the ground through a hollow dips under the far side's slope.
// A player who has fallen through stays inside for good.
struct SurfaceWatch {
  int frame = 0;
  bool wasInside = false;  // inside by more than a hair after the last frame
  int caughtFrames = 0;    // frames running caught inside (in the air, or deep)
  std::string fault;       // the first fault seen, empty while none
  // Checks the player after a frame; false once a fault was seen.
  bool Check();
};

// The highest surface over (x, z) (the first face met looking straight down
// from far above); false when there is none. Leaves the floor test's globals alone.
bool FindTopSurface(float x, float z, float* y);
