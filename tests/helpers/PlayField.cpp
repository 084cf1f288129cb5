/*
 * Sets up and watches play through the game's own globals: the keys, Player[0], the camera and the
 * collision cells. A level must be in place before the player is put down on it. Vertical rays
 * into single cells tell how deep a point lies inside the level, and SurfaceWatch turns that depth
 * into a verdict, called once after each frame.
 */
#include "PlayField.h"

#include <cmath>
#include <cstring>

#include "CollisionGrid.h"
#include "core/KeltoEngine.h"
#include "platform/Input.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"

uint8_t PlayKeys[512];

void ReleaseKeys() { memset(PlayKeys, 0, sizeof PlayKeys); }

void StartPlay() {
  keys = PlayKeys;
  ReleaseKeys();
  StepMainGame();
}

bool PlacePlayer(float x, float z, float dirX, float dirZ, float speed, float fromY) {
  // The direction may have any length but zero, as it is divided by it.
  float length = std::sqrt(dirX * dirX + dirZ * dirZ);
  dirX /= length, dirZ /= length;
  float px = x, py = fromY, pz = z;
  if (!ObjectFloorCollision(&px, &py, &pz, 0, -4000, 0)) return false;
  Player[0] = PlayerData{};
  Player[0].xPos = x;
  Player[0].yPos = py;
  Player[0].zPos = z;
  Player[0].floorProbeY = -3.5f;
  Player[0].speed = speed;
  // Heading 0 faces +z; direction (1, 0) gives -pi/2.
  Player[0].heading = std::atan2(-dirX, dirZ);
  CameraRotateY = Player[0].heading;
  CameraPosition = {x - 40 * dirX, py + 15, z - 40 * dirZ};
  CameraRotateX = 0;
  CameraAirTimer = 0;
  return true;
}

// The depth of (x, y, z) under the first face straight above it, when that
// face faces up (0 otherwise).
static float FindDepthUnderFace(float x, float y, float z) {
  // A point on a floor is not inside it: start a hair above.
  const float origin[3] = {x, y + 0.01f, z};
  const float up[3] = {0, 1, 0};
  // Floor, not a plain cast: 10 units left of the origin is -0.2, which must become column -1 and
  // be refused, not column 0.
  int column = (int)std::floor((x - LevelModel.originX) / 50.0f);
  int row = (int)std::floor((z - LevelModel.originZ) / 50.0f);
  if (row < 0 || column < 0 || row >= LevelModel.rows || column >= LevelModel.columns) return 0;
  CollisionModel3D* cell = LCollision[row][column];
  float point[3], t[9];
  if (!cell->rayCollision(origin, up, true, 0.0f, 100000.0f) || !cell->getCollisionPoint(point, true) ||
      !cell->getCollidingTriangles(t, nullptr, true))
    return 0;
  Vector3D n;
  if (!FindTriangleNormal(t, &n) || n.y <= 0) return 0;
  return point[1] - y;
}

float FindDepthInside(float x, float y, float z) {
  if (!LCollision) return 0;
  // A point on a wall (a player running up a block's side) is not inside it
  // either: it is inside only when points a hair to every side are too.
  const float SIDE = 0.02f;
  // The smallest of four probes counts, so a single probe in the open (depth 0) makes the whole
  // point count as outside.
  float depth = 1e30f;
  for (float dx : {-SIDE, SIDE})
    for (float dz : {-SIDE, SIDE}) depth = std::fmin(depth, FindDepthUnderFace(x + dx, y, z + dz));
  return depth;
}

bool SurfaceWatch::Check() {
  const PlayerData& p = Player[0];
  int at = frame++;
  if (!fault.empty()) return false;
  float right = LevelModel.originX + 50.0f * LevelModel.columns;
  float far = LevelModel.originZ + 50.0f * LevelModel.rows;
  char text[160];
  // Written as a negated "within" test so that a NaN position fails too.
  if (!(p.xPos >= LevelModel.originX && p.xPos <= right && p.zPos >= LevelModel.originZ && p.zPos <= far)) {
    snprintf(text, sizeof text, "frame %d: off the level at %.2f, %.2f, %.2f", at, p.xPos, p.yPos, p.zPos);
    fault = text;
    return false;
  }
  float depth = FindDepthInside(p.xPos, p.yPos, p.zPos);
  bool inside = depth > 0.05f;
  // On the ground a dip of 1.0 is tolerated, while in the air the same depth counts as caught. One
  // frame that is not caught sets the count back to 0.
  bool caught = inside && (p.inAir != 0 || depth > 2.6f);
  caughtFrames = caught ? caughtFrames + 1 : 0;
  if (caughtFrames >= 3) {
    snprintf(text, sizeof text, "frame %d: %.2f inside the level at %.2f, %.2f, %.2f (in the air: %d)", at, depth,
             p.xPos, p.yPos, p.zPos, p.inAir);
    fault = text;
    return false;
  }
  wasInside = inside;
  return true;
}

bool FindTopSurface(float x, float z, float* y) {
  if (!LCollision) return false;
  int column = (int)std::floor((x - LevelModel.originX) / 50.0f);
  int row = (int)std::floor((z - LevelModel.originZ) / 50.0f);
  if (row < 0 || column < 0 || row >= LevelModel.rows || column >= LevelModel.columns) return false;
  const float origin[3] = {x, 100000.0f, z};
  const float down[3] = {0, -1, 0};
  float point[3];
  CollisionModel3D* cell = LCollision[row][column];
  if (!cell->rayCollision(origin, down, true, 0.0f, 200000.0f) || !cell->getCollisionPoint(point, true)) return false;
  *y = point[1];
  return true;
}

bool StartPlayBehindWall() {
  GridCells cells = EmptyGridCells(16, 16);
  AddHeightfield(&cells, -400, -400, 10.0f, [](float, float) { return 0.0f; });
  AddBox(&cells, -400, -400, -100, 100, -5, 40, -30, -20);
  BuildCollisionGrid(16, 16, -400, -400, cells);
  StartPlay();
  if (!PlacePlayer(0, 0, 0, 1, 0)) return false;
  // Comes after PlacePlayer, which puts the camera at z -40.
  CameraPosition = {0, 15, -45};
  return true;
}
