#include "world/Object.h"
#include <cmath>
#include "assets/Reader.h"
#include "platform/Math.h"
#include "world/Collision.h"
#include "world/Level.h"
#include "world/Player.h"
#include "world/ViewVolume.h"

LevelObject LevelObjects[LEVEL_OBJECT_COUNT];
int32_t TempObjectPos = 868;
float AngleTimer;
int32_t ObjectLoop;
int32_t RingsCollected;

// Placements past the last slot cycle through the top hundred, replacing the oldest.
enum { OBJECT_WRAP_SLOT = 1000 };
// Touch radius 6, compared squared.
static const float OBJECT_TOUCH_SQUARED = 36.0f;
// The spin wraps by 2pi - step, which is the same as stepping and taking away a turn.
static const float ANGLE_STEP = 0.05f;
static const float ANGLE_WRAP = 6.2331853f;

void CreateObject(unsigned char kind, unsigned char subKind, float x, float y, float z) {
  int32_t p = TempObjectPos;
  if (LevelObjects[p].kind != OBJECT_NONE) {
    p += 1;
    if (p > LEVEL_OBJECT_COUNT - 1) p = OBJECT_WRAP_SLOT;
    TempObjectPos = p;
  }
  LevelObject* o = &LevelObjects[p];
  o->kind = kind;
  o->inUse = 1;
  o->subKind = subKind;
  o->x = x;
  o->y = y;
  o->z = z;
  o->timer = 0;
}

static float SquaredDistance(const LevelObject* o, float px, float py, float pz) {
  float dx = o->x - px, dy = o->y - py, dz = o->z - pz;
  return dx * dx + dy * dy + dz * dz;
}

void ProcessObjects() {
  // The player's centre: its feet lifted by the floor probe.
  float px = Player[0].xPos;
  float py = Player[0].yPos - Player[0].floorProbeY;
  float pz = Player[0].zPos;
  for (int i = 0; i < LEVEL_OBJECT_COUNT; ++i) {
    LevelObject* o = &LevelObjects[i];
    if (o->inUse <= 0) continue;
    switch (o->kind) {
      case OBJECT_SPARKLE:
        if (o->timer + 1 > 15) {
          o->timer = 0;
          o->kind = OBJECT_NONE;
        } else {
          o->timer += 1;
        }
        break;
      case OBJECT_SPRING:
        if (SquaredDistance(o, px, py, pz) < OBJECT_TOUCH_SQUARED) {
          Player[PNumber].yVelocity = PLAYER_LAUNCH_SPEED;
          Player[PNumber].inAir = 1;
        }
        break;
      case OBJECT_RING:
        if (SquaredDistance(o, px, py, pz) < OBJECT_TOUCH_SQUARED) {
          o->kind = OBJECT_SPARKLE;
          RingsCollected++;
        }
        break;
      default: break;
    }
  }
  ObjectLoop = LEVEL_OBJECT_COUNT;
  if (AngleTimer > ANGLE_WRAP)
    AngleTimer -= ANGLE_WRAP;
  else
    AngleTimer += ANGLE_STEP;
}

bool SparkleRotation(int32_t timer, float* rotX) {
  // The last phase is a half turn plus 1.57, not three quarters of a turn.
  static const float PHASE_TURN[4] = {0.0f, 1.57f, 3.1415927f, 4.7115927f};
  int32_t phase = timer / 4;
  if (phase < 0 || phase > 3) return false;
  *rotX = PHASE_TURN[phase];
  return true;
}

// The sparkle sprite and the shadow are 4-vertex quads of two triangles.
static uint16_t QuadIndices[6] = {0, 1, 2, 1, 3, 2};

static void SetQuadVertex(VertexColour* v, float x, float y, float z, uint32_t colour, float u, float tv) {
  v->x = x;
  v->y = y;
  v->z = z;
  v->unused0 = 0;
  v->colour = colour;
  v->unused1 = 0;
  v->u = u;
  v->v = tv;
}

// The sparkle faces the camera: its turn, then the inverse view rotation.
static void DrawSparkle(float x, float y, float z, float rotX) {
  IdentityMatrix(&MatrixObject);
  MatrixWorldRotateX(rotX);
  MultiplyByWorld(&MatrixObject);
  MatrixMultiply(&MatrixObject, &MatrixInversed);
  MatrixWorldTranslateXYZ(x, y, z);
  MultiplyByWorld(&MatrixObject);
  VertexColour quad[4];
  SetQuadVertex(&quad[0], -2, 2, 0, 0xFFFFFFFF, 0.05f, 0.05f);
  SetQuadVertex(&quad[1], 2, 2, 0, 0xFFFFFFFF, 0.99f, 0.05f);
  SetQuadVertex(&quad[2], -2, -2, 0, 0xFFFFFFFF, 0.05f, 0.99f);
  SetQuadVertex(&quad[3], 2, -2, 0, 0xFFFFFFFF, 0.99f, 0.99f);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
  SetRenderTexture(0, SparkleTexture);
  SetRenderState(RENDER_LIGHTING, 0);
  DrawFace(FVF_COLOUR, quad, 4, QuadIndices, 6);
  SetRenderState(RENDER_LIGHTING, 1);
}

void DrawObjectModel(int model, float x, float y, float z, float rotY, float rotZ, float rotX) {
  ComposeObjectMatrix(rotY, rotZ, rotX, x, y, z);
  if (model == OBJECT_MODEL_RING) {
    // The ring's texture is a reflection map, so its own coordinates go unused.
    SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
    SetRenderTexture(0, ObjectTexture[OBJECT_MODEL_RING]);
    SetRenderTextureStageState(0, TSS_TEXCOORDGEN, TEXGEN_REFLECTION);
    DrawModel(&ObjectModel[OBJECT_MODEL_RING]);
    SetRenderTextureStageState(0, TSS_TEXCOORDGEN, 0);
  } else if (model == OBJECT_MODEL_SPARKLE) {
    DrawSparkle(x, y, z, rotX);
  } else if (model == OBJECT_MODEL_SPRING) {
    SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
    SetRenderTexture(0, ObjectTexture[model]);
    DrawModel(&ObjectModel[model]);
  }
}

// The shadow looks two cells each way around its owner.
enum { SHADOW_REACH = 2 };

// What the shadow keeps of the cells' hits: the highest, where it lies.
struct ShadowFloor {
  float halfDepth;
  float nearest;
  float shadow[3];
  float triangle[9];
};

// The direction points up; the negative end of the segment searches
// downward. The shadow lies on the nearest floor below: the closest hit of
// each cell, and of those the highest (a step's top, not the ground under
// the step).
static void KeepShadowFloor(const float point[3], const float triangle[9], void* context) {
  ShadowFloor* floor = (ShadowFloor*)context;
  if (Collided && !(point[1] > floor->nearest)) return;
  floor->nearest = point[1];
  // Lifted a little off the floor so it does not fight with it for depth.
  floor->shadow[0] = point[0];
  floor->shadow[1] = point[1] + 0.01f * floor->halfDepth;
  floor->shadow[2] = point[2];
  for (int i = 0; i < 9; ++i) floor->triangle[i] = triangle[i];
  Collided = 1;
}

bool PlaceModelShadow(float x, float y, float z, float depth, float halfWidth, float halfDepth, float yaw,
                      VertexColour quad[4]) {
  Collided = 0;
  const float origin[3] = {x, y + 1.0f, z};
  static const float DOWN_AXIS[3] = {0.0f, 1.0f, 0.0f};
  if (!std::isfinite(origin[1]) || !LCollision) return false;
  ShadowFloor floor = {halfDepth, 0, {}, {}};
  CastThroughCells(FindCellsAround(x, z, SHADOW_REACH), origin, DOWN_AXIS, 0.0f, depth, KeepShadowFloor, &floor);
  if (!Collided) return false;
  const float* shadow = floor.shadow;
  const float* triangle = floor.triangle;

  // Fades out over the last quarter of the reach and shrinks over the last half.
  float h = (y + 1.0f) - 2.0f - shadow[1];
  int32_t alpha = 127;
  if (h > -0.75f * depth) alpha = (int32_t)(((h + 0.75f * depth) / (0.25f * depth) + 1.0f) * 127.5f);
  uint32_t colour = ((uint32_t)(alpha & 0xFF) << 24) | 0x010101u;
  if (h > -0.5f * depth) {
    float scale = (h + 0.5f * depth) / (0.5f * depth) + 1.0f;
    halfWidth *= scale;
    halfDepth *= scale;
  }
  SetQuadVertex(&quad[0], -halfWidth, 0, halfDepth, colour, 0.05f, 0.05f);
  SetQuadVertex(&quad[1], halfWidth, 0, halfDepth, colour, 0.99f, 0.05f);
  SetQuadVertex(&quad[2], -halfWidth, 0, -halfDepth, colour, 0.05f, 0.99f);
  SetQuadVertex(&quad[3], halfWidth, 0, -halfDepth, colour, 0.99f, 0.99f);

  // Tilted to lie on the hit triangle; one without a normal counts as level.
  Vector3D n = {0.0f, 1.0f, 0.0f};
  FindTriangleNormal(triangle, &n);
  ComposeObjectMatrix(yaw, (float)ASin(n.z), (float)-ASin(n.x), shadow[0], shadow[1], shadow[2]);
  return true;
}

void DrawModelShadow(float x, float y, float z, float depth, float halfWidth, float halfDepth, float yaw) {
  VertexColour quad[4];
  if (!PlaceModelShadow(x, y, z, depth, halfWidth, halfDepth, yaw, quad)) return;
  SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
  SetRenderTexture(0, ShadowTexture);
  DrawFace(FVF_COLOUR, quad, 4, QuadIndices, 6);
}

float FindModelRadius(const TMF& model) {
  float most = 0;
  for (int i = 0; model.vertices && i < model.vertexCount; i++) {
    const VertexNormal& v = model.vertices[i];
    float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(squared <= most)) most = std::isfinite(squared) ? squared : INFINITY;
  }
  return std::sqrt(most);
}

DrawnBall FindShadowBall(float x, float y, float z, float depth, float halfWidth, float halfDepth) {
  float reach = 2.0f * std::sqrt(halfWidth * halfWidth + halfDepth * halfDepth) + 1.0f;
  return {{x, y + 1.0f + 0.5f * depth, z}, 0.5f * std::fabs(depth) + reach};
}

// A ring's drop shadow: its search depth and half sizes.
static const float RING_SHADOW_DEPTH = -30.0f, RING_SHADOW_HALF_WIDTH = 2.0f, RING_SHADOW_HALF_DEPTH = 1.0f;

// The sparkle's quad reaches 2 units along each of its axes.
static const float SPARKLE_RADIUS = 2.8285f;

// What DrawObjects may draw for one object: its model's ball and, for a
// ring, its shadow's; a ball of radius -1 stands for nothing drawn.
struct ObjectBalls {
  DrawnBall model, shadow;
};

static ObjectBalls FindObjectBalls(const LevelObject* o, float ringRadius, float springRadius) {
  ObjectBalls b = {{{o->x, o->y, o->z}, -1}, {{0, 0, 0}, -1}};
  float rotX;
  switch (o->kind) {
    case OBJECT_RING:
      b.model.radius = ringRadius;
      b.shadow = FindShadowBall(o->x, o->y, o->z, RING_SHADOW_DEPTH, RING_SHADOW_HALF_WIDTH, RING_SHADOW_HALF_DEPTH);
      break;
    case OBJECT_SPARKLE:
      if (SparkleRotation(o->timer, &rotX)) b.model.radius = SPARKLE_RADIUS;
      break;
    case OBJECT_SPRING: b.model.radius = springRadius; break;
    default: break;
  }
  return b;
}

// Whether a ball stands for something drawn and lies at least partly in view.
static bool IsBallDrawn(const ViewVolume& view, const DrawnBall& ball) {
  return !(ball.radius < 0) && !IsBallOutsideView(view, ball.centre, ball.radius);
}

// The volume objects are drawn in: the view with the world transform at identity.
static void ReadObjectView(ViewVolume* view) {
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  ReadViewVolume(view);
}

int AddObjectBalls(DrawnBall* balls, int count) {
  ViewVolume view;
  ReadObjectView(&view);
  const float ringRadius = FindModelRadius(ObjectModel[OBJECT_MODEL_RING]);
  const float springRadius = FindModelRadius(ObjectModel[OBJECT_MODEL_SPRING]);
  for (const LevelObject& o : LevelObjects) {
    if (o.inUse <= 0) continue;
    ObjectBalls b = FindObjectBalls(&o, ringRadius, springRadius);
    if (IsBallDrawn(view, b.model)) balls[count++] = b.model;
    if (IsBallDrawn(view, b.shadow)) balls[count++] = b.shadow;
  }
  return count;
}

void DrawObjects() {
  // Objects out of view are skipped before the GL transforms their models:
  // with the level's rings most of them are out of view, and they gave no pixel.
  ViewVolume view;
  ReadObjectView(&view);
  const float ringRadius = FindModelRadius(ObjectModel[OBJECT_MODEL_RING]);
  const float springRadius = FindModelRadius(ObjectModel[OBJECT_MODEL_SPRING]);
  for (ObjectLoop = 0; ObjectLoop < LEVEL_OBJECT_COUNT; ++ObjectLoop) {
    const LevelObject* o = &LevelObjects[ObjectLoop];
    if (o->inUse <= 0) continue;
    ObjectBalls b = FindObjectBalls(o, ringRadius, springRadius);
    float rotX = 0;
    switch (o->kind) {
      case OBJECT_RING:
        if (IsBallDrawn(view, b.model)) DrawObjectModel(OBJECT_MODEL_RING, o->x, o->y, o->z, AngleTimer, 0, 0);
        if (IsBallDrawn(view, b.shadow))
          DrawModelShadow(o->x, o->y, o->z, RING_SHADOW_DEPTH, RING_SHADOW_HALF_WIDTH, RING_SHADOW_HALF_DEPTH,
                          AngleTimer);
        break;
      case OBJECT_SPARKLE:
        if (IsBallDrawn(view, b.model) && SparkleRotation(o->timer, &rotX))
          DrawObjectModel(OBJECT_MODEL_SPARKLE, o->x, o->y, o->z, 0, 0, rotX);
        break;
      case OBJECT_SPRING:
        if (IsBallDrawn(view, b.model)) DrawObjectModel(OBJECT_MODEL_SPRING, o->x, o->y, o->z, 0, 0, 0);
        break;
      default: break;
    }
  }
}
