// One drawn frame of the main game: the view from the camera to the player,
// the sky around the eye, the level cells near the point 500 units ahead of
// the camera (fading out with distance rather than cut off), the player and
// the objects.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/KeltoEngine.h"
#include "platform/Drawing.h"
#include "platform/FragmentProgram.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"
#include "world/ViewVolume.h"

Vector3D CameraPosition;
float CameraRotateY;
float CameraRotateX;
int32_t CameraAirTimer;
Vector3D CameraEye;
float CameraCullX, CameraCullZ;

// Below this squared length a direction has none: the target sits on the eye.
static const float NO_DIRECTION = 1e-20f;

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
  if (Dot(forward, forward) < NO_DIRECTION) return false;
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
  // A corrupt normal's brightness is no int; BakeGrey makes it 0, as the
  // level's reader does.
  return alpha * 0x1000000u + BakeGrey(shade) * 0x10101u;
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

// ---- The level's cells ----
//
// The picture is the one the plain order gives: the sky first without depth,
// then every cell of the window, layer by layer, row by row, column by
// column, blended over what is there, each vertex faded by its distance. That
// order fills the sky under the whole level and blends every level pixel, so
// the cells are drawn here in another order that leaves the same pixels:
//
// 1. A cell whose box lies wholly outside the GL's clip volume gives no pixel
//    and is dropped; only the others are recoloured.
// 2. Opaque cells (every vertex at full alpha, a texture without
//    transparency) go first, without blending, nearest first in each layer:
//    an opaque fragment replaces whatever lies under it.
// 3. The sky follows at the far depth, testing depth but not writing it, so
//    it fills exactly the pixels no opaque cell took, as it did before. A
//    sky that is opaque (texels and colour) goes without blending, here or
//    where the plain order draws it first: blended, it would only copy itself.
// 4. The remaining cells are drawn blended in the plain order.
// 5. A triangle faded out entirely (alpha 0 at its three corners) changes no
//    colour, only depth. When every triangle that is not faded out lies
//    nearer the eye than its nearest point, its depth hides none of them, so
//    it is taken out of the passes and drawn last, for its depth alone. That
//    depth still hides what the frame draws after the level and lies behind
//    it (a distant ring); when the caller says where all of that lies and
//    none of it lies behind the triangle, the triangle is left out.
// Moving an opaque cell ahead is safe only when no cell of step 4 lies in
// front of it: along one pixel's ray from the eye depth grows with the
// distance from the eye, so an opaque cell goes first only when its farthest
// vertex is nearer the eye than the nearest point of every cell of step 4.
// Any other depth or blend set-up, or a view without a perspective
// projection, draws every cell in the plain order (still culled).

enum CellKind : uint8_t { CELL_OPAQUE, CELL_FADING, CELL_CLEAR };

// A cell of the window that the clip volume lets through, in plain order.
struct VisibleCell {
  LCellMesh* mesh;
  float nearest;      // least distance from the eye to the cell's box
  float farthest;     // greatest distance from the eye to one of its vertices
  float litFarthest;  // the same over the triangles not faded out entirely
  uint8_t layer;
  uint8_t kind;
  uint8_t pass;  // PASS_EARLY or PASS_BLENDED
};

enum CellPass : uint8_t {
  PASS_EARLY,    // opaque, before the sky, without blending
  PASS_BLENDED,  // after the sky, in the plain order
};

// The window spans at most 25 x 25 cells a layer.
enum { VISIBLE_CELL_LIMIT = LEVEL_LAYER_LIMIT * 25 * 25 };
static VisibleCell VisibleCells[VISIBLE_CELL_LIMIT];
static int EarlyCells[VISIBLE_CELL_LIMIT];

// What the frame's matrices and GL state allow.
struct LevelView {
  ViewVolume volume;   // the clip volume in world space
  Vector3D eye;        // where the pixels' rays start, in world space
  bool reorder;        // the steps above keep the picture
  bool alphaTestOpen;  // the alpha test is on but lets every fragment through
  bool alphaTestOff;   // the alpha test is off
};

// Whether the depth, blend and texture state are the plain ones the order
// above relies on: depth less-than with writes, source-alpha blending, the
// texture modulating the vertex colour.
static bool CheckReorderState(LevelView* view) {
  GLint depthFunc = 0, envMode = 0, alphaFunc = 0;
  GLboolean depthMask = GL_FALSE;
  GLfloat alphaRef = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
  view->alphaTestOff = !glIsEnabled(GL_ALPHA_TEST);
  view->alphaTestOpen = !view->alphaTestOff && (alphaFunc == GL_ALWAYS || (alphaFunc == GL_GEQUAL && alphaRef <= 0));
  return depthFunc == GL_LESS && depthMask == GL_TRUE && envMode == GL_MODULATE && IsSourceAlphaBlending();
}

// Reads the matrices the cells are drawn with (world identity) from the GL
// and derives the clip planes, the eye and whether the order may change.
static void ReadLevelView(LevelView* view) {
  float mv[16], p[16];
  view->eye = {0, 0, 0};
  view->alphaTestOpen = view->alphaTestOff = false;
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  FindViewVolume(mv, p, &view->volume);

  // A perspective projection: clip w grows with view depth alone, so every
  // pixel's ray starts at the point of view depth z0 where w is 0 (the
  // device's projection puts it one unit behind the camera), and window
  // depth grows along each of those rays.
  bool affine = mv[3] == 0 && mv[7] == 0 && mv[11] == 0 && mv[15] == 1;
  float det = mv[0] * (mv[5] * mv[10] - mv[9] * mv[6]) - mv[4] * (mv[1] * mv[10] - mv[9] * mv[2]) +
              mv[8] * (mv[1] * mv[6] - mv[5] * mv[2]);
  float z0 = p[11] > 0 ? -p[15] / p[11] : 0.0f;
  bool perspective = p[3] == 0 && p[7] == 0 && p[11] > 0 && p[10] * z0 + p[14] < 0;
  view->reorder = affine && perspective && std::fabs(det) > 1e-12f && std::isfinite(det) && std::isfinite(z0) &&
                  CheckReorderState(view);
  if (!view->reorder) return;
  // The rays' start in the world: A^-1 ((0, 0, z0) - t), with A the upper
  // 3 x 3 of the modelview and t its translation.
  float inv[9] = {
      (mv[5] * mv[10] - mv[9] * mv[6]) / det, -(mv[4] * mv[10] - mv[8] * mv[6]) / det,
      (mv[4] * mv[9] - mv[8] * mv[5]) / det,  -(mv[1] * mv[10] - mv[9] * mv[2]) / det,
      (mv[0] * mv[10] - mv[8] * mv[2]) / det, -(mv[0] * mv[9] - mv[8] * mv[1]) / det,
      (mv[1] * mv[6] - mv[5] * mv[2]) / det,  -(mv[0] * mv[6] - mv[4] * mv[2]) / det,
      (mv[0] * mv[5] - mv[4] * mv[1]) / det,
  };
  // inv is A^-1 by rows: world = inv x (view - t).
  const float t[3] = {-mv[12], -mv[13], z0 - mv[14]};
  view->eye.x = inv[0] * t[0] + inv[1] * t[1] + inv[2] * t[2];
  view->eye.y = inv[3] * t[0] + inv[4] * t[1] + inv[5] * t[2];
  view->eye.z = inv[6] * t[0] + inv[7] * t[1] + inv[8] * t[2];
  view->reorder = std::isfinite(view->eye.x) && std::isfinite(view->eye.y) && std::isfinite(view->eye.z);
}

// Least distance from point e to the box.
static float FindBoxDistance(const Vector3D& e, const float lo[3], const float hi[3]) {
  const float at[3] = {e.x, e.y, e.z};
  float sum = 0;
  for (int k = 0; k < 3; k++) {
    float gap = at[k] < lo[k] ? lo[k] - at[k] : (at[k] > hi[k] ? at[k] - hi[k] : 0.0f);
    sum += gap * gap;
  }
  return std::sqrt(sum);
}

static float FindDistance(const VertexColour& v, const Vector3D& e) {
  float dx = v.x - e.x, dy = v.y - e.y, dz = v.z - e.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether all three corners of the triangle at indices[i] are faded out.
static bool IsTriangleFaded(const LCellMesh* m, int i) {
  const VertexColour* v = m->vertices;
  const uint16_t* at = m->indices + i;
  return ((v[at[0]].colour | v[at[1]].colour | v[at[2]].colour) >> 24) == 0;
}

// Least distance from the eye to the box around the triangle at indices[i].
static float FindTriangleDistance(const LCellMesh* m, int i, const Vector3D& eye) {
  const VertexColour* a = &m->vertices[m->indices[i]];
  const VertexColour* b = &m->vertices[m->indices[i + 1]];
  const VertexColour* c = &m->vertices[m->indices[i + 2]];
  const float lo[3] = {std::fmin(a->x, std::fmin(b->x, c->x)), std::fmin(a->y, std::fmin(b->y, c->y)),
                       std::fmin(a->z, std::fmin(b->z, c->z))};
  const float hi[3] = {std::fmax(a->x, std::fmax(b->x, c->x)), std::fmax(a->y, std::fmax(b->y, c->y)),
                       std::fmax(a->z, std::fmax(b->z, c->z))};
  return FindBoxDistance(eye, lo, hi);
}

// The greatest distance from the eye to a corner of a triangle that is not
// faded out entirely (0 when every triangle is).
static float FindLitFarthest(const LCellMesh* m, const Vector3D& eye) {
  float most = 0;
  for (int i = 0; i + 2 < m->indexCount; i += 3) {
    if (IsTriangleFaded(m, i)) continue;
    for (int k = 0; k < 3; k++) most = std::fmax(most, FindDistance(m->vertices[m->indices[i + k]], eye));
  }
  return most;
}

// Recolours the cell's vertices for this frame (in place, every vertex, as
// the plain drawing does), and says whether all of them are opaque, all
// faded out, or neither; *farthest becomes the greatest vertex distance from eye.
static uint8_t RecolourCell(LCellMesh* m, const Vector3D& eye, float* farthest) {
  uint32_t every = 0xFF, any = 0;
  float far2 = 0;
  for (int j = 0; j < m->vertexCount; j++) {
    VertexColour* v = &m->vertices[j];
    float dx = v->x - CameraPosition.x, dy = v->y - CameraPosition.y, dz = v->z - CameraPosition.z;
    v->colour = FindLevelVertexColour(std::sqrt(dx * dx + dy * dy + dz * dz), m->shade[j]);
    every &= v->colour >> 24;
    any |= v->colour >> 24;
    float ex = v->x - eye.x, ey = v->y - eye.y, ez = v->z - eye.z;
    float e2 = ex * ex + ey * ey + ez * ez;
    far2 = e2 > far2 ? e2 : far2;
  }
  *farthest = std::sqrt(far2);
  return every == 0xFF ? CELL_OPAQUE : (any == 0 ? CELL_CLEAR : CELL_FADING);
}

// Whether a texture has no texel below full alpha in any level. Read back
// once per texture (the level textures are loaded once and never change) and
// remembered by record, GL name and size.
struct KnownTexture {
  Texture* texture;
  uint32_t id;
  int32_t width, height;
  bool opaque;
};
static KnownTexture KnownTextures[2 * LEVEL_LAYER_LIMIT];
static int KnownTextureCount = 0;

// A released texture's record and GL name come back for the next level's
// textures, with other texels: what was read back is forgotten with the level.
void ForgetLevelTextures() { KnownTextureCount = 0; }

static bool IsTextureOpaque(Texture* texture) {
  KnownTexture* known = KnownTextures;
  int& knownCount = KnownTextureCount;
  for (int i = 0; i < knownCount; i++)
    if (known[i].texture == texture && known[i].id == texture->id && known[i].width == texture->width &&
        known[i].height == texture->height)
      return known[i].opaque;

  bool opaque = true;
  glBindTexture(GL_TEXTURE_2D, texture->id);
  for (int level = 0; opaque && level < 32; level++) {
    int width = 0, height = 0;
    uint8_t* texels = ReadTextureLevel(level, &width, &height);
    // A level that could not be read is not known to be opaque.
    if (!texels) {
      opaque = width == 0;
      break;
    }
    for (size_t i = 3; i < (size_t)width * height * 4; i += 4)
      if (texels[i] != 0xFF) {
        opaque = false;
        break;
      }
    delete[] texels;
  }
  // Forget the oldest when full; a level uses at most ten textures.
  if (knownCount == 2 * LEVEL_LAYER_LIMIT) knownCount = 0;
  known[knownCount++] = {texture, texture->id, texture->width, texture->height, opaque};
  return opaque;
}

static Texture* FindLayerTexture(int layer) { return LevelTexture[LevelModel.layerTexture[layer] % LEVEL_LAYER_LIMIT]; }

// Whether a layer's fully opaque vertices give fully opaque fragments.
static bool IsLayerOpaque(int layer) {
  Texture* texture = FindLayerTexture(layer);
  // No texture draws untextured, with the vertex alpha alone.
  return !texture || texture->id == 0 || IsTextureOpaque(texture);
}

// Adds one cell of the window at VisibleCells[count] unless it is empty or
// outside the clip volume, recoloured and sorted out; the new count.
static int AddVisibleCell(const LevelView& view, LCellMesh* m, int layer, bool layerOpaque, int count) {
  if (m->vertexCount == 0 || count == VISIBLE_CELL_LIMIT) return count;
  // The box is the one the level's reader found around the cell's vertices.
  if (m->finite && IsBoxOutsideView(view.volume, m->lo, m->hi)) return count;
  VisibleCell* cell = &VisibleCells[count++];
  cell->mesh = m;
  cell->layer = (uint8_t)layer;
  cell->pass = PASS_BLENDED;
  cell->kind = RecolourCell(m, view.eye, &cell->farthest);
  cell->nearest = FindBoxDistance(view.eye, m->lo, m->hi);
  cell->litFarthest = cell->kind == CELL_OPAQUE ? cell->farthest : 0;
  if (cell->kind == CELL_FADING && view.reorder) cell->litFarthest = FindLitFarthest(m, view.eye);
  // A cell that is not what it seems keeps its place in the plain order.
  if (!m->finite || !view.reorder || (cell->kind == CELL_OPAQUE && !layerOpaque)) cell->kind = CELL_FADING;
  if (!m->finite) cell->nearest = 0, cell->farthest = cell->litFarthest = INFINITY;
  return count;
}

// Collects the cells of the window in plain order, drops those outside the
// clip volume and recolours and sorts out the rest; returns how many.
static int GatherVisibleCells(const LevelView& view) {
  float dx = CameraCullX - LevelModel.originX;
  float dz = CameraCullZ - LevelModel.originZ;
  int firstRow, firstColumn;
  float rowLimit, columnLimit;
  FindDrawSpan(dz, LevelModel.rows, &firstRow, &rowLimit);
  FindDrawSpan(dx, LevelModel.columns, &firstColumn, &columnLimit);
  int count = 0;
  for (int l = 0; LevelModel.cells && l < LevelModel.layerCount; l++) {
    bool layerOpaque = view.reorder && IsLayerOpaque(l);
    for (int r = firstRow; (float)r < rowLimit; r++)
      for (int c = firstColumn; (float)c < columnLimit; c++)
        count = AddVisibleCell(view, &LevelModel.cells[l][r][c], l, layerOpaque, count);
  }
  return count;
}

// Distances closer than this (relative, plus a little) may land on the same
// depth value; the order is only changed with this much room.
static float WithDepthRoom(float distance) { return distance * 1.001f + 0.5f; }

// The greatest distance from the eye to a triangle not faded out entirely.
static float FindVisibleFarthest(int count) {
  float most = 0;
  for (int i = 0; i < count; i++) most = std::fmax(most, VisibleCells[i].litFarthest);
  return most;
}

// Gives each cell its pass; returns how many go first, their indices in
// EarlyCells, nearest first in each layer. A cell faded out entirely whose
// every triangle will be taken out (step 5) holds no cell back.
static int PlanCellOrder(int count, float fadedBeyond) {
  float blendedNear = INFINITY;
  for (int i = 0; i < count; i++) {
    const VisibleCell* cell = &VisibleCells[i];
    if (cell->kind != CELL_OPAQUE && !(cell->kind == CELL_CLEAR && cell->nearest > fadedBeyond))
      blendedNear = std::fmin(blendedNear, cell->nearest);
  }
  int early = 0;
  for (int i = 0; i < count; i++) {
    VisibleCell* cell = &VisibleCells[i];
    if (cell->kind == CELL_OPAQUE && WithDepthRoom(cell->farthest) < blendedNear) {
      cell->pass = PASS_EARLY;
      EarlyCells[early++] = i;
    }
  }
  std::sort(EarlyCells, EarlyCells + early, [](int a, int b) {
    const VisibleCell &x = VisibleCells[a], &y = VisibleCells[b];
    return x.layer != y.layer ? x.layer < y.layer : x.nearest < y.nearest;
  });
  return early;
}

// Cells that follow one another with one texture go to the GL as one draw:
// their vertices copied side by side, their indices moved along with them.
// The GL's work for a draw of the window's cells is mostly per draw, so a few
// large draws cost far less than hundreds of small ones, and the triangles
// still reach it in the same order.
enum { BATCH_VERTEX_LIMIT = 65536, BATCH_INDEX_LIMIT = 3 * 65536 };

struct CellBatch {
  VertexColour vertices[BATCH_VERTEX_LIMIT];
  uint16_t indices[BATCH_INDEX_LIMIT];
  int vertexCount, indexCount;
  Texture* texture;  // bound for the cells in the batch
  bool textureSet;   // texture is what this drawing bound last
};
static CellBatch Batch;

static void FlushBatch() {
  if (Batch.indexCount > 0) DrawFace(FVF_COLOUR, Batch.vertices, Batch.vertexCount, Batch.indices, Batch.indexCount);
  Batch.vertexCount = Batch.indexCount = 0;
}

// Binds a texture for the cells that follow, unless it is bound already.
static void UseLevelTexture(Texture* texture) {
  if (Batch.textureSet && Batch.texture == texture) return;
  FlushBatch();
  SetRenderTexture(0, texture);
  Batch.texture = texture;
  Batch.textureSet = true;
}

// Triangles faded out entirely and taken out of the passes (step 5): three
// vertices each, drawn last for their depth alone.
enum { FADED_TRIANGLE_LIMIT = BATCH_VERTEX_LIMIT / 3 };

struct FadedTriangles {
  VertexColour vertices[3 * FADED_TRIANGLE_LIMIT];
  uint16_t indices[3 * FADED_TRIANGLE_LIMIT];
  int count;
};
static FadedTriangles Faded;

// Where step 5 draws the line: a triangle faded out entirely is taken out of
// the passes beyond takeOutBeyond from the eye, and not drawn at all beyond
// leaveOutBeyond.
struct FadedTakeOut {
  Vector3D eye;
  float takeOutBeyond, leaveOutBeyond;
};

// Takes the triangle at indices[i] out of the passes, or leaves it out; false
// when it must be drawn in its place (as when the store is full: its place
// in the plain order is always right).
static bool TakeOutFaded(const LCellMesh* m, int i, const FadedTakeOut& takeOut) {
  if (!IsTriangleFaded(m, i)) return false;
  float nearest = FindTriangleDistance(m, i, takeOut.eye);
  if (!(nearest > takeOut.takeOutBeyond)) return false;
  if (nearest > takeOut.leaveOutBeyond) return true;
  if (Faded.count == FADED_TRIANGLE_LIMIT) return false;
  for (int k = 0; k < 3; k++) {
    int at = 3 * Faded.count + k;
    Faded.vertices[at] = m->vertices[m->indices[i + k]];
    Faded.indices[at] = (uint16_t)at;
  }
  Faded.count++;
  return true;
}

// Adds a cell to the batch; given takeOut, less the faded triangles that
// step 5 takes out.
static void AddCellToBatch(const LCellMesh* m, const FadedTakeOut* takeOut = nullptr) {
  if (Batch.vertexCount + m->vertexCount > BATCH_VERTEX_LIMIT || Batch.indexCount + m->indexCount > BATCH_INDEX_LIMIT)
    FlushBatch();
  std::memcpy(Batch.vertices + Batch.vertexCount, m->vertices, sizeof(VertexColour) * m->vertexCount);
  uint16_t* out = Batch.indices + Batch.indexCount;
  int kept = 0;
  for (int i = 0; i + 2 < m->indexCount; i += 3) {
    if (takeOut && TakeOutFaded(m, i, *takeOut)) continue;
    for (int k = 0; k < 3; k++) out[kept++] = (uint16_t)(Batch.vertexCount + m->indices[i + k]);
  }
  Batch.vertexCount += m->vertexCount;
  Batch.indexCount += kept;
}

// Draws the faded triangles taken out, for their depth: no colour is
// written, which is what their alpha of 0 gave.
static void DrawFadedDepth() {
  if (Faded.count == 0) return;
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  SetRenderTexture(0, nullptr);
  Batch.textureSet = false;
  DrawFace(FVF_COLOUR, Faded.vertices, 3 * Faded.count, Faded.indices, 3 * Faded.count);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  Faded.count = 0;
}

// Wrapping that stays on the texture's own texels: GL_CLAMP reaches the
// border colour, whose alpha is 0.
static bool WrapsWithin(GLenum parameter) {
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &wrap);
  return wrap == GL_REPEAT || wrap == GL_CLAMP_TO_EDGE || wrap == GL_MIRRORED_REPEAT;
}

// The alpha every fragment of an untinted model starts from, as the GL now
// stands: lit, the material's diffuse alpha, front and back (unless the
// material follows the colour); unlit, the current colour's. -1 when it is
// not one value.
static float FindUntintedAlpha() {
  GLfloat colour[4];
  if (!glIsEnabled(GL_LIGHTING)) {
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return colour[3];
  }
  if (glIsEnabled(GL_COLOR_MATERIAL)) return -1.0f;
  GLfloat back[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
  return colour[3] == back[3] ? colour[3] : -1.0f;
}

// Whether blending the sky, as the GL now stands, puts out the sky's own
// colour: its fragments have alpha 1 when its untinted alpha and every
// texel's are 1, and the blend function then takes the source whole.
// Unblended, the same picture costs less.
static bool IsSkyBlendACopy() {
  // The window's alpha is blended too: its factors must copy as well.
  bool copies = IsSourceAlphaBlending() || IsBlendingWith(GL_ONE, GL_ZERO);
  if (!copies || FindUntintedAlpha() != 1.0f) return false;
  // Untextured, the colour is all there is.
  if (!glIsEnabled(GL_TEXTURE_2D)) return true;
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  return (mode == GL_MODULATE || mode == GL_REPLACE) && WrapsWithin(GL_TEXTURE_WRAP_S) &&
         WrapsWithin(GL_TEXTURE_WRAP_T) && IsTextureOpaque(BGTexture);
}

bool KeepSkyBlending = false;

void DrawSkyModel() {
  bool unblended = !KeepSkyBlending && IsSkyBlendACopy();
  if (unblended) SetRenderState(RENDER_ALPHABLEND, 0);
  DrawModel(&BGModel);
  if (unblended) SetRenderState(RENDER_ALPHABLEND, 1);
}

// The sky around the eye. First of all it is drawn without depth; after the
// opaque cells, at the far depth where none of them lies, without writing depth.
static void DrawSky(bool behindLevel) {
  SetRenderState(RENDER_ZENABLE, behindLevel ? 1 : 0);
  SetRenderTexture(0, BGTexture);
  MatrixWorldSetTranslateXYZ(CameraEye.x, CameraEye.y, CameraEye.z);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixWorld);
  GLfloat range[2] = {0, 1};
  if (behindLevel) {
    glGetFloatv(GL_DEPTH_RANGE, range);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDepthRange(1, 1);
  }
  DrawSkyModel();
  if (behindLevel) {
    glDepthRange(range[0], range[1]);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
  SetRenderState(RENDER_ZENABLE, 1);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
}

// Draws the blended cells in the plain order, less the faded triangles that
// step 5 takes out when it applies (takeOut not null).
static void DrawBlendedPass(int count, const FadedTakeOut* takeOut) {
  for (int i = 0; i < count; i++) {
    const VisibleCell& cell = VisibleCells[i];
    if (cell.pass != PASS_BLENDED) continue;
    // A cell faded out entirely that lies wholly beyond where faded triangles
    // are left out would leave every one of them out: its vertices need not
    // be copied, nor each triangle measured.
    if (takeOut && cell.kind == CELL_CLEAR && cell.nearest > takeOut->leaveOutBeyond) continue;
    UseLevelTexture(FindLayerTexture(cell.layer));
    AddCellToBatch(cell.mesh, cell.kind != CELL_OPAQUE ? takeOut : nullptr);
  }
  FlushBatch();
}

// The greatest distance from the eye to a point of the given balls;
// infinite when count is negative (nothing is known of what follows).
static float FindBallsFarthest(const Vector3D& eye, const DrawnBall* balls, int count) {
  if (count < 0) return INFINITY;
  float most = 0;
  for (int i = 0; i < count; i++) {
    const Vector3D& c = balls[i].centre;
    float dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
    float reach = std::sqrt(dx * dx + dy * dy + dz * dz) + balls[i].radius;
    // NaN compares false: a ball that is not a number reaches everywhere.
    if (!(reach <= most)) most = std::isfinite(reach) ? reach : INFINITY;
  }
  return most;
}

void DrawLevelModel() { DrawLevelModelBefore(nullptr, -1); }

void DrawLevelModelBefore(const DrawnBall* later, int laterCount) {
  SetRenderMaterial(&RenderMaterial);
  SetRenderState(RENDER_LIGHTING, 0);
  SetRenderTransform(TRANSFORM_WORLD, &MatrixIdentity);
  LevelView view;
  ReadLevelView(&view);
  int count = GatherVisibleCells(view);
  // Faded fragments write depth only while the alpha test lets them through.
  bool takeOutFaded = view.reorder && (view.alphaTestOff || view.alphaTestOpen);
  FadedTakeOut takeOut = {view.eye, INFINITY, INFINITY};
  if (takeOutFaded) {
    float visibleFar = FindVisibleFarthest(count);
    float laterFar = FindBallsFarthest(view.eye, later, laterCount);
    takeOut.takeOutBeyond = WithDepthRoom(visibleFar);
    takeOut.leaveOutBeyond = WithDepthRoom(std::fmax(visibleFar, laterFar));
  }
  int early = view.reorder ? PlanCellOrder(count, takeOut.takeOutBeyond) : 0;

  Batch.textureSet = false;
  // An alpha test that lets every fragment through may as well be off; off,
  // the GL rejects hidden fragments before it samples their texture.
  bool alphaTestOff = view.reorder && view.alphaTestOpen;
  if (alphaTestOff) SetRenderState(RENDER_ALPHATEST, 0);
  // The cells' colours are their grey shade (FindLevelVertexColour), and
  // those that go first are opaque at every vertex.
  if (early > 0) {
    SetRenderState(RENDER_ALPHABLEND, 0);
    VertexColours = VERTEX_COLOURS_GREY_OPAQUE;
    for (int i = 0; i < early; i++) {
      const VisibleCell& cell = VisibleCells[EarlyCells[i]];
      UseLevelTexture(FindLayerTexture(cell.layer));
      AddCellToBatch(cell.mesh);
    }
    FlushBatch();
    SetRenderState(RENDER_ALPHABLEND, 1);
  }
  VertexColours = VERTEX_COLOURS_GREY;
  DrawSky(early > 0);
  Batch.textureSet = false;  // the sky took the binding
  DrawBlendedPass(count, takeOutFaded ? &takeOut : nullptr);
  DrawFadedDepth();
  // Leave the binding the plain order leaves: the last layer's texture.
  int last = LevelModel.cells && LevelModel.layerCount > 0 ? LevelModel.layerCount - 1 : 0;
  UseLevelTexture(FindLayerTexture(last));
  if (alphaTestOff) SetRenderState(RENDER_ALPHATEST, 1);
  VertexColours = VERTEX_COLOURS_ANY;
  SetRenderState(RENDER_LIGHTING, 1);
}

// What the frame draws after the level: two balls for the player (or the
// debug marker) and at most two for each object slot.
static DrawnBall LaterBalls[2 + 2 * LEVEL_OBJECT_COUNT];

// The free-flying debug marker: a ring MARKER_LIFT above the player's place,
// with a shadow searched MARKER_SHADOW_DEPTH below it.
static const float MARKER_LIFT = 4.0f;
static const float MARKER_SHADOW_DEPTH = -30.0f, MARKER_SHADOW_HALF_WIDTH = 2.0f, MARKER_SHADOW_HALF_DEPTH = 1.0f;

static void FindDebugMarkerBalls(const PlayerData* p, DrawnBall balls[2]) {
  float y = p->yPos + MARKER_LIFT;
  balls[0] = {{p->xPos, y, p->zPos}, FindModelRadius(ObjectModel[OBJECT_MODEL_RING])};
  balls[1] =
      FindShadowBall(p->xPos, y, p->zPos, MARKER_SHADOW_DEPTH, MARKER_SHADOW_HALF_WIDTH, MARKER_SHADOW_HALF_DEPTH);
}

void DrawPlayerOrMarker() {
  const PlayerData* p = &Player[0];
  if (Debug != 0) {
    float y = p->yPos + MARKER_LIFT;
    DrawObjectModel(OBJECT_MODEL_RING, p->xPos, y, p->zPos, 0.1f * p->xPos, 0, 0);
    DrawModelShadow(p->xPos, y, p->zPos, MARKER_SHADOW_DEPTH, MARKER_SHADOW_HALF_WIDTH, MARKER_SHADOW_HALF_DEPTH,
                    0.1f * p->xPos);
  } else {
    DrawModelDravo(p->xPos, p->yPos, p->zPos, 3.1415927f - Player[PNumber].heading);
  }
}

void DrawMainGameScene() {
  PlayerData* p = &Player[0];
  if (Debug != 0)
    FindDebugMarkerBalls(p, LaterBalls);
  else
    FindPlayerBalls(p->xPos, p->yPos, p->zPos, LaterBalls);
  DrawLevelModelBefore(LaterBalls, AddObjectBalls(LaterBalls, 2));
  DrawPlayerOrMarker();
  DrawObjects();
}

void DrawMainGameGfx() {
  BeginScene();
  ClearScreen(0x000000BE);
  SetSceneRenderProperties(SCENE_3D);
  PlayerData* p = &Player[0];
  // Drawn from the camera's place, pulled in before any face in the way.
  Vector3D eye;
  FindDrawnEye(&eye);
  UpdateCamera(p->xPos, p->yPos - p->floorProbeY, p->zPos, eye.x, eye.y, eye.z, CameraRotateY);
  DrawMainGameScene();
  EndScene();
}
