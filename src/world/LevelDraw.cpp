// One drawn frame of the main game: the view from the camera to the player,
// the sky around the eye, the level cells near the point 500 units ahead of
// the camera (fading out with distance rather than cut off), the player and
// the objects.
#include <cmath>

#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

Vector3D CameraPosition;
float CameraRotateY;
float CameraRotateX;
int32_t CameraAirTimer;
Vector3D CameraEye;
float CameraCullX, CameraCullZ;

// Below this squared length a direction has none: the target sits on the eye.
static const float kNoDirection = 1e-20f;

static float Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static Vector3D Normalise(Vector3D v) {
  float len = std::sqrt(Dot(v, v));
  return {v.x / len, v.y / len, v.z / len};
}

// u' = up - (up . f) f: the part of up across the forward direction f.
static Vector3D Across(const Vector3D& up, const Vector3D& f) {
  float k = Dot(up, f);
  return {up.x - k * f.x, up.y - k * f.y, up.z - k * f.z};
}

// Builds the look-at rotation and translation into *out and the rotation's
// inverse into MatrixInversed. False, with nothing written, when at is on eye.
static bool BuildLookAt(Matrix3D* out, const Vector3D& eye, const Vector3D& at, const Vector3D& up) {
  Vector3D forward = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
  if (Dot(forward, forward) < kNoDirection) return false;
  Vector3D f = Normalise(forward);
  Vector3D u = Across(up, f);
  // Looking straight along up leaves nothing across it: fall back to +y, then +z.
  if (Dot(u, u) < 1e-16f) u = Across({0, 1, 0}, f);
  if (Dot(u, u) < 1e-16f) u = Across({0, 0, 1}, f);
  u = Normalise(u);
  Vector3D s = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};

  Matrix3D m;
  IdentityMatrix(&m);
  const Vector3D* axes[3] = {&s, &u, &f};
  for (int c = 0; c < 3; c++) {
    m.m[0][c] = axes[c]->x;
    m.m[1][c] = axes[c]->y;
    m.m[2][c] = axes[c]->z;
  }
  // The inverse of the rotation alone, before the translation goes in.
  MatrixInverse(&MatrixInversed, &m);
  m.m[3][0] = -Dot(s, eye);
  m.m[3][1] = -Dot(u, eye);
  m.m[3][2] = -Dot(f, eye);
  *out = m;
  return true;
}

void CameraLook(Matrix3D* out, Vector3D& eye, Vector3D& at, Vector3D& up) { BuildLookAt(out, eye, at, up); }

void UpdateCamera(float targetX, float targetY, float targetZ, float eyeX, float eyeY, float eyeZ, float yaw) {
  StepPlayerTilt();
  IdentityMatrix(&MatrixObject);
  CameraEye = {eyeX, eyeY, eyeZ};
  CameraCullX = (float)((double)eyeX - std::sin((double)yaw) * 500.0);
  CameraCullZ = (float)((double)eyeZ + std::cos((double)yaw) * 500.0);
  // A target on the eye has no direction; the last view stays.
  BuildLookAt(&MatrixView, CameraEye, {targetX, targetY, targetZ}, {0, 1, 0});
  SetRenderTransform(TRANSFORM_VIEW, &MatrixView);
}

uint32_t FindLevelVertexColour(float d, float shade) {
  uint32_t alpha;
  if (d <= 600.0f)
    alpha = 255;
  else if (d >= 1000.0f || !(d == d))
    alpha = 0;
  else
    alpha = (uint32_t)(int32_t)(((600.0f - d) * 0.0025f + 1.0f) * 255.0f);
  uint32_t grey = (uint32_t)(int32_t)(shade * 255.0f) & 0xFF;
  return alpha * 0x1000000u + grey * 0x10101u;
}

// The first cell and the limit along one axis of the drawn window: 12 cells
// (600 units) on each side of the cull point, clipped to the grid.
static void FindDrawSpan(float delta, uint16_t count, int* first, float* limit) {
  float cell = 0.02f * delta;
  if (delta < 600.0f)
    *first = 0;
  else
    *first = cell - 12.0f > (float)count ? (int)count : (int)(cell - 12.0f);
  if (delta < -600.0f)
    *limit = 0;
  else
    *limit = cell + 12.0f < (float)count ? cell + 12.0f : (float)count;
}

static void RecolourCell(LCellMesh* m) {
  for (int j = 0; j < m->vertexCount; j++) {
    VertexColour* v = &m->vertices[j];
    float dx = v->x - CameraPosition.x, dy = v->y - CameraPosition.y, dz = v->z - CameraPosition.z;
    v->colour = FindLevelVertexColour(std::sqrt(dx * dx + dy * dy + dz * dz), m->shade[j]);
  }
}

void DrawLevelModel() {
  float dx = CameraCullX - LevelModel.originX;
  float dz = CameraCullZ - LevelModel.originZ;

  // The sky moves with the eye and, drawn first without depth, stays behind everything.
  SetRenderMaterial(&RenderMaterial);
  SetRenderState(RENDER_LIGHTING, 0);
  SetRenderState(RENDER_ZENABLE, 0);
  SetRenderTexture(0, BGTexture);
  MatrixWorldSetTranslateXYZ(CameraEye.x, CameraEye.y, CameraEye.z);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixWorld);
  DrawFace(FVF_NORMAL, BGModel.vertices, BGModel.vertexCount, BGModel.indices, BGModel.indexCount);

  SetRenderState(RENDER_ZENABLE, 1);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  SetRenderTexture(0, LevelTexture[LevelModel.layerTexture[0] % LEVEL_LAYER_LIMIT]);

  int firstRow, firstColumn;
  float rowLimit, columnLimit;
  FindDrawSpan(dz, LevelModel.rows, &firstRow, &rowLimit);
  FindDrawSpan(dx, LevelModel.columns, &firstColumn, &columnLimit);
  for (int l = 0; LevelModel.cells && l < LevelModel.layerCount; l++) {
    if (l > 0 && LevelModel.layerTexture[l] != LevelModel.layerTexture[l - 1])
      SetRenderTexture(0, LevelTexture[LevelModel.layerTexture[l] % LEVEL_LAYER_LIMIT]);
    for (int r = firstRow; (float)r < rowLimit; r++)
      for (int c = firstColumn; (float)c < columnLimit; c++) {
        LCellMesh* m = &LevelModel.cells[l][r][c];
        if (m->vertexCount == 0) continue;
        RecolourCell(m);
        DrawFace(FVF_COLOUR, m->vertices, m->vertexCount, m->indices, m->indexCount);
      }
  }
  SetRenderState(RENDER_LIGHTING, 1);
}

void DrawMainGameGfx() {
  BeginScene();
  ClearScreen(0x000000BE);
  SetSceneRenderProperties(1);
  PlayerData* p = &Player[0];
  // Drawn from the camera's place, pulled in before any face in the way.
  Vector3D eye;
  FindDrawnEye(&eye);
  UpdateCamera(p->xPos, p->yPos - p->floorProbeY, p->zPos, eye.x, eye.y, eye.z, CameraRotateY);
  DrawLevelModel();
  if (Debug != 0) {
    // The free-flying debug marker: a ring in the player's place.
    DrawObjectModel(0, p->xPos, p->yPos + 4.0f, p->zPos, 0.1f * p->xPos, 0, 0);
    DrawModelShadow(p->xPos, p->yPos + 4.0f, p->zPos, -30.0f, 2.0f, 1.0f, 0.1f * p->xPos);
  } else {
    DrawModelDravo(p->xPos, p->yPos, p->zPos, 3.1415927f - Player[PNumber].heading);
  }
  DrawObjects();
  EndScene();
}
