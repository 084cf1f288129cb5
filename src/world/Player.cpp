#include "world/Player.h"

#include <cmath>
#include <cstring>

#include "platform/Drawing.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"

PlayerData Player[PLAYER_COUNT];
uint8_t PNumber;

float PlayerTargetRotationX, PlayerTargetRotationZ;
float PlayerRotationX, PlayerRotationZ;
float PlayerPrevRotationX, PlayerPrevRotationZ;
int32_t PlayerRotationTimerX, PlayerRotationTimerZ;
float PlayerJumpRotationX;

void ResetPlayerRotation() {
  PlayerTargetRotationZ = 0;
  PlayerTargetRotationX = 0;
}

// Blends one axis from the tilt at which the blend started towards the target
// over ten steps. A target that moves during a blend is followed by the running
// blend, including a move back to the start tilt: a blend is only idle when no
// timer runs, so the drawn tilt never stays stuck between two targets.
static void StepTiltAxis(float* rotation, float* prev, float target, int32_t* timer) {
  if (*timer == 0) {
    if (*prev == target) return;
    *timer = 1;
    *prev = *rotation;
    return;
  }
  *rotation = (float)((*prev * (float)(10 - *timer) + target * (float)*timer) * 0.1);
  *timer += 1;
  if (*timer > 10) {
    *timer = 0;
    *rotation = target;
    *prev = target;
  }
}

void StepPlayerTilt() {
  StepTiltAxis(&PlayerRotationZ, &PlayerPrevRotationZ, PlayerTargetRotationZ, &PlayerRotationTimerZ);
  StepTiltAxis(&PlayerRotationX, &PlayerPrevRotationX, PlayerTargetRotationX, &PlayerRotationTimerX);
}

// ---- Animation and skinning ---------------------------------------------------

Matrix3D MatrixDravoNodeRotation[ANIMATION_NODE_LIMIT];
Matrix3D MatrixDravoNodeTransform[ANIMATION_NODE_LIMIT];

// Key-frame steps of frameTimer; the blend weight is frameTimer / 240.
enum { FRAME_TIMER_STEP = 240 };
static const float FRAME_TIMER_SCALE = 0.004166667f;

// The key frame that position pos of an animation's frame list names. A
// position or key-frame number beyond the record (a mod's file may name one)
// reads as -1, which poses the rest angles.
static int KeyFrameAt(const AnimationEntry* entry, uint16_t pos) {
  if (pos >= ANIMATION_FRAME_LIMIT) return -1;
  uint16_t key = entry->frames[pos];
  return key < ANIMATION_KEYFRAME_LIMIT ? key : -1;
}

static float AngleAt(const float* angles, int key) { return key < 0 ? 0.0f : angles[key]; }

// Positions pos + 1 of a frame list, or its loop position once the list is done.
static uint16_t FollowingPosition(const AnimationEntry* entry, uint16_t pos) {
  uint16_t following = (uint16_t)(pos + 1);
  return following >= entry->frameCount ? entry->loopFrame : following;
}

static void AdvancePlayback(Animator* a) {
  const AnimationEntry* cur = &a->animations[a->animation];
  const AnimationEntry* next = &a->animations[a->nextAnimation];
  a->frameTimer = (uint16_t)(a->frameTimer + next->speed);
  if (a->frameTimer < FRAME_TIMER_STEP) return;
  a->frameTimer = (uint16_t)(a->frameTimer - FRAME_TIMER_STEP);
  a->frame = FollowingPosition(cur, a->frame);
  if (a->animation == a->nextAnimation) {
    a->nextFrame = FollowingPosition(cur, a->frame);
  } else {
    // The blend has reached the new animation's first entry.
    a->animation = a->nextAnimation;
    a->frame = 0;
    a->nextFrame = FollowingPosition(next, 0);
  }
}

static void BuildNodeMatrices(const Animator* a) {
  // A speed above 240 lets the timer run past a whole step; the weight stops
  // at the next key frame rather than posing beyond it.
  float f = (float)a->frameTimer * FRAME_TIMER_SCALE;
  if (f > 1.0f) f = 1.0f;
  int keyA = KeyFrameAt(&a->animations[a->animation], a->frame);
  int keyB = KeyFrameAt(&a->animations[a->nextAnimation], a->nextFrame);
  for (int i = 0; i < ANIMATION_NODE_LIMIT; ++i) {
    const AnimationNode* node = &a->nodes[i];
    float rz = (1.0f - f) * AngleAt(node->rotationZ, keyA) + f * AngleAt(node->rotationZ, keyB);
    float ry = (1.0f - f) * AngleAt(node->rotationY, keyA) + f * AngleAt(node->rotationY, keyB);
    float rx = (1.0f - f) * AngleAt(node->rotationX, keyA) + f * AngleAt(node->rotationX, keyB);
    Matrix3D* rotation = &MatrixDravoNodeRotation[i];
    Matrix3D* transform = &MatrixDravoNodeTransform[i];
    IdentityMatrix(rotation);
    if (rz == 0.0f && ry == 0.0f && rx == 0.0f) {
      // Unused slots and resting nodes: no turn, so no turn about the pivot either.
      IdentityMatrix(transform);
      continue;
    }
    MatrixWorldRotateZ(rz);
    MultiplyByWorld(rotation);
    MatrixWorldRotateY(ry);
    MultiplyByWorld(rotation);
    MatrixWorldRotateX(rx);
    MultiplyByWorld(rotation);
    // The rotation about the pivot: move the pivot to the origin, turn, move back.
    IdentityMatrix(transform);
    MatrixWorldTranslateXYZ(-node->pivotX, -node->pivotY, -node->pivotZ);
    MultiplyByWorld(transform);
    MatrixMultiply(transform, rotation);
    MatrixWorldTranslateXYZ(node->pivotX, node->pivotY, node->pivotZ);
    MultiplyByWorld(transform);
  }
}

// The product of the given node matrices over the chain that starts at
// position start: the node, its parent, and so on up to the byte that ends the
// run (or the end of the list, for a list whose last run is not closed).
static void ComposeChain(Matrix3D* out, const uint8_t* list, int length, int start, Matrix3D* matrices) {
  IdentityMatrix(out);
  for (int q = start; q < length && list[q] < SKIN_CHAIN_MODE; ++q) {
    if (list[q] < ANIMATION_NODE_LIMIT) MatrixMultiply(out, &matrices[list[q]]);
  }
}

static void PoseNodeVertices(int node, const Matrix3D* positions, const Matrix3D* normals);

// Walks the skin list: each node's vertices are posed by its own matrices
// (single mode) or by the chain up to its root (chain mode). A node's
// positions and normals are written in one pass over its vertex list; the
// matrices are those the two vertex writers would be given in MatrixObject.
static void SkinPlayerModel(const Animator* a) {
  const uint8_t* list = a->skinList;
  int length = list ? a->skinListLength : 0;
  bool chain = false;
  Matrix3D positions, normals;
  for (int p = 0; p < length; ++p) {
    uint8_t node = list[p];
    if (node == SKIN_CHAIN_MODE) {
      chain = true;
    } else if (node == SKIN_SINGLE_MODE) {
      chain = false;
    } else if (node >= ANIMATION_NODE_LIMIT) {
      // A node number beyond the record poses nothing.
    } else if (chain) {
      ComposeChain(&positions, list, length, p, MatrixDravoNodeTransform);
      ComposeChain(&normals, list, length, p, MatrixDravoNodeRotation);
      PoseNodeVertices(node, &positions, &normals);
      MatrixObject = normals;
    } else {
      PoseNodeVertices(node, &MatrixDravoNodeTransform[node], &MatrixDravoNodeRotation[node]);
      MatrixObject = MatrixDravoNodeRotation[node];
    }
  }
}

void ProcessPlayerAnimation() {
  AdvancePlayback(&DravoAni);
  BuildNodeMatrices(&DravoAni);
  SkinPlayerModel(&DravoAni);
}

// value x 128 truncated, of which the low eight bits are kept; a value beyond
// any integer keeps 0 rather than converting out of range.
static uint8_t SpeedFromValue(float value) {
  float scaled = value * 128.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return (uint8_t)(int32_t)scaled;
}

void SetPlayerAnimation(unsigned char animation, float value) {
  if (animation >= ANIMATION_LIMIT) return;
  Animator* a = &DravoAni;
  if (a->nextAnimation != animation) {
    a->nextAnimation = animation;
    a->nextFrame = 0;
    a->frameTimer = 0;
    // Leaving the roll needs no blend: the ball gives way to the body at once.
    if (a->animation == ANIMATION_ROLL) {
      a->animation = animation;
      a->frame = 0;
      PlayerJumpRotationX = 0;
    }
  }
  if (animation == ANIMATION_RUN) {
    a->animations[ANIMATION_RUN].speed = SpeedFromValue(value);
  } else if (animation == ANIMATION_ROLL) {
    PlayerJumpRotationX -= 0.3f * value;
    if (PlayerJumpRotationX < 0) PlayerJumpRotationX = 6.2831855f;
    a->animations[ANIMATION_ROLL].speed = SpeedFromValue(value);
  }
}

// The twelve entries of a matrix that act on a row vector (x, y, z, 1), held
// in locals: vertex writes could otherwise alias the global matrix and force
// it to be read again for every vertex.
struct AffineRows {
  float m00, m01, m02, m10, m11, m12, m20, m21, m22, m30, m31, m32;
};

static AffineRows GetAffineRows(const Matrix3D* m) {
  return {m->m[0][0], m->m[0][1], m->m[0][2], m->m[1][0], m->m[1][1], m->m[1][2],
          m->m[2][0], m->m[2][1], m->m[2][2], m->m[3][0], m->m[3][1], m->m[3][2]};
}

// Four floats in one register where the compiler can (the GCC and Clang
// vector extension): a row vector times a matrix is then three multiplies
// and three adds of whole rows.
typedef float Float4 __attribute__((vector_size(16)));

static Float4 GetRow(const Matrix3D* m, int r) { return Float4{m->m[r][0], m->m[r][1], m->m[r][2], 0.0f}; }

// The vertices of a node that both player models hold. Vertex numbers beyond
// either model are skipped: the animation and the model may come from
// different mods.
static uint16_t GetSkinnableVertexCount() {
  if (!DravoBaseModel.vertices || !DravoModel.vertices) return 0;
  return DravoBaseModel.vertexCount < DravoModel.vertexCount ? DravoBaseModel.vertexCount : DravoModel.vertexCount;
}

// Poses one node's vertices from the rest pose: positions by one matrix,
// normals by another (null to leave them), both as row vectors with the
// fourth row added. Each case has its own loop so the per-vertex work stays
// free of tests other than the vertex bound.
static void PoseNodeVertices(int node, const Matrix3D* positions, const Matrix3D* normals) {
  if (node < 0 || node >= ANIMATION_NODE_LIMIT) return;
  const AnimationNode* n = &DravoAni.nodes[node];
  const uint16_t limit = GetSkinnableVertexCount();
  if (!n->vertexIndices || limit == 0) return;
  const VertexNormal* __restrict base = DravoBaseModel.vertices;
  VertexNormal* __restrict posed = DravoModel.vertices;
  const uint16_t* __restrict indices = n->vertexIndices;
  const int count = n->vertexCount;
  if (positions && normals) {
    const Float4 p0 = GetRow(positions, 0), p1 = GetRow(positions, 1), p2 = GetRow(positions, 2),
                 p3 = GetRow(positions, 3);
    const Float4 q0 = GetRow(normals, 0), q1 = GetRow(normals, 1), q2 = GetRow(normals, 2), q3 = GetRow(normals, 3);
    for (int i = 0; i < count; ++i) {
      const uint16_t v = indices[i];
      if (v >= limit) continue;
      const VertexNormal& src = base[v];
      const Float4 position = src.x * p0 + src.y * p1 + src.z * p2 + p3;
      const Float4 normal = src.nx * q0 + src.ny * q1 + src.nz * q2 + q3;
      // Position and normal are the vertex's first six floats: the position
      // goes in whole rows (its fourth lane lands on nx), then the normal's
      // three lanes over nx, ny, nz.
      unsigned char* dst = reinterpret_cast<unsigned char*>(&posed[v]);
      std::memcpy(dst, &position, sizeof position);
      std::memcpy(dst + 3 * sizeof(float), &normal, 3 * sizeof(float));
    }
    return;
  }
  const AffineRows a = GetAffineRows(positions ? positions : normals);
  for (int i = 0; i < count; ++i) {
    const uint16_t v = indices[i];
    if (v >= limit) continue;
    const VertexNormal& src = base[v];
    VertexNormal& dst = posed[v];
    if (positions) {
      const float x = src.x, y = src.y, z = src.z;
      dst.x = x * a.m00 + y * a.m10 + z * a.m20 + a.m30;
      dst.y = x * a.m01 + y * a.m11 + z * a.m21 + a.m31;
      dst.z = x * a.m02 + y * a.m12 + z * a.m22 + a.m32;
    } else {
      const float x = src.nx, y = src.ny, z = src.nz;
      dst.nx = x * a.m00 + y * a.m10 + z * a.m20 + a.m30;
      dst.ny = x * a.m01 + y * a.m11 + z * a.m21 + a.m31;
      dst.nz = x * a.m02 + y * a.m12 + z * a.m22 + a.m32;
    }
  }
}

void SetPlayerVertexPositions(int node) { PoseNodeVertices(node, &MatrixObject, nullptr); }
void SetPlayerVertexNormals(int node) { PoseNodeVertices(node, nullptr, &MatrixObject); }

static void DrawWithObjectMatrix(TMF* model) {
  SetRenderTransform(TRANSFORM_WORLD, &MatrixObject);
  DrawModel(model);
}

// The ball over the rolling player: turned by yaw, placed at (x, y, z).
static void DrawBall(float x, float y, float z, float yaw) {
  IdentityMatrix(&MatrixObject);
  MatrixWorldRotateY(yaw);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldTranslateXYZ(x, y, z);
  MultiplyByWorld(&MatrixObject);
  DrawWithObjectMatrix(&BallModel);
}

// The first roll entry: the curled body spins about its point CURL_PIVOT
// above its origin, placed CURL_LIFT above the position, inside a
// see-through ball.
static const float CURL_PIVOT = 5.4f, CURL_LIFT = 3.8f;
// The player's drop shadow: its search depth and half sizes.
static const float SHADOW_DEPTH = -30.0f, SHADOW_HALF_WIDTH = 2.5f, SHADOW_HALF_DEPTH = 3.0f;

static void DrawCurledPlayer(float x, float y, float z, float yaw) {
  IdentityMatrix(&MatrixObject);
  MatrixWorldTranslateXYZ(0, -CURL_PIVOT, 0);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldRotateZ(PlayerJumpRotationX);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldTranslateXYZ(0, CURL_LIFT, 0);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldRotateY(yaw);
  MultiplyByWorld(&MatrixObject);
  MatrixWorldTranslateXYZ(x, y, z);
  MultiplyByWorld(&MatrixObject);
  DrawWithObjectMatrix(&DravoModel);
  RenderMaterial.diffuse[3] = 0.25f;
  SetRenderMaterial(&RenderMaterial);
  DrawBall(x, y, z, yaw);
  RenderMaterial.diffuse[3] = 1.0f;
  SetRenderMaterial(&RenderMaterial);
}

void FindPlayerBalls(float x, float y, float z, DrawnBall balls[2]) {
  // Turned about its origin, the model stays within its radius of (x, y, z);
  // curled, its origin moves down and up before the turns.
  float body = FindModelRadius(DravoModel) + CURL_PIVOT + CURL_LIFT;
  balls[0] = {{x, y, z}, std::fmax(body, FindModelRadius(BallModel))};
  balls[1] = FindShadowBall(x, y, z, SHADOW_DEPTH, SHADOW_HALF_WIDTH, SHADOW_HALF_DEPTH);
}

void DrawModelDravo(float x, float y, float z, float yaw) {
  SetRenderTexture(0, DravoTexture);
  SetRenderState(RENDER_SPECULAR, 1);
  if (DravoAni.animation != ANIMATION_ROLL) {
    ComposeObjectMatrix(yaw, PlayerRotationZ, PlayerRotationX, x, y, z);
    DrawWithObjectMatrix(&DravoModel);
  } else if (DravoAni.frame != 0) {
    // Every roll entry but the first shows a solid ball, read as a blur of the spin.
    DrawBall(x, y, z, yaw);
  } else {
    DrawCurledPlayer(x, y, z, yaw);
  }
  SetRenderState(RENDER_SPECULAR, 0);
  DrawModelShadow(x, y, z, SHADOW_DEPTH, SHADOW_HALF_WIDTH, SHADOW_HALF_DEPTH, yaw);
}
