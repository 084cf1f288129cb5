// Playback, the animation requests and the skinning walk of the player, on
// small animations and models built here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/Reader.h"
#include "assets/Writer.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

// Row-vector 4x4 matrices of the test's own, in double precision, so the
// expected poses do not come from the code under test.
struct M4 {
  double m[4][4];
};

M4 Identity() {
  M4 r = {};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

M4 Mul(const M4& a, const M4& b) {
  M4 r = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

M4 Translate(double x, double y, double z) {
  M4 r = Identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// The three key-frame angles: Z turns about the x axis, Y about y, X about z.
M4 TurnAboutX(double a) {
  M4 r = Identity();
  r.m[1][1] = std::cos(a);
  r.m[1][2] = std::sin(a);
  r.m[2][1] = -std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}
M4 TurnAboutY(double a) {
  M4 r = Identity();
  r.m[0][0] = std::cos(a);
  r.m[0][2] = -std::sin(a);
  r.m[2][0] = std::sin(a);
  r.m[2][2] = std::cos(a);
  return r;
}
M4 TurnAboutZ(double a) {
  M4 r = Identity();
  r.m[0][0] = std::cos(a);
  r.m[0][1] = std::sin(a);
  r.m[1][0] = -std::sin(a);
  r.m[1][1] = std::cos(a);
  return r;
}

struct Vec {
  double x, y, z;
};

Vec Apply(const M4& m, Vec v) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// The player model: both copies from the same rest vertices, owned here.
struct TestModels {
  std::vector<VertexNormal> base, posed;
  std::vector<uint16_t> indices{0, 1, 2};
  explicit TestModels(int count) {
    for (int i = 0; i < count; ++i) {
      float f = (float)i;
      base.push_back({1 + f, 2 - f, 0.5f * f, 0, 1, 0, 0, 0});
    }
    posed = base;
    DravoBaseModel = {base.data(), (uint16_t)count, indices.data(), 3};
    DravoModel = {posed.data(), (uint16_t)count, indices.data(), 3};
  }
};

// Gives node n a pivot and the vertex numbers it owns (storage kept by the caller).
void SetNode(int n, std::vector<uint16_t>* vertices, float px, float py, float pz) {
  AnimationNode* node = &DravoAni.nodes[n];
  node->vertexIndices = vertices->data();
  node->vertexCount = (uint16_t)vertices->size();
  node->pivotX = px;
  node->pivotY = py;
  node->pivotZ = pz;
}

void SetAngles(int n, int key, float rz, float ry, float rx) {
  DravoAni.nodes[n].rotationZ[key] = rz;
  DravoAni.nodes[n].rotationY[key] = ry;
  DravoAni.nodes[n].rotationX[key] = rx;
}

void SetAnimation(int a, std::initializer_list<uint16_t> frames, uint8_t loop, uint8_t speed) {
  AnimationEntry* e = &DravoAni.animations[a];
  e->frameCount = (uint8_t)frames.size();
  int i = 0;
  for (uint16_t f : frames) e->frames[i++] = f;
  e->loopFrame = loop;
  e->speed = speed;
}

void Play(int a, uint16_t frame, uint16_t nextFrame) {
  DravoAni.animation = DravoAni.nextAnimation = (uint8_t)a;
  DravoAni.frame = frame;
  DravoAni.nextFrame = nextFrame;
  DravoAni.frameTimer = 0;
}

void ExpectVertexAt(int v, Vec expected, double tolerance = 1e-4) {
  const VertexNormal& p = DravoModel.vertices[v];
  EXPECT_NEAR(p.x, expected.x, tolerance) << "vertex " << v;
  EXPECT_NEAR(p.y, expected.y, tolerance) << "vertex " << v;
  EXPECT_NEAR(p.z, expected.z, tolerance) << "vertex " << v;
}

void ExpectNormalAt(int v, Vec expected, double tolerance = 1e-4) {
  const VertexNormal& p = DravoModel.vertices[v];
  EXPECT_NEAR(p.nx, expected.x, tolerance) << "vertex " << v;
  EXPECT_NEAR(p.ny, expected.y, tolerance) << "vertex " << v;
  EXPECT_NEAR(p.nz, expected.z, tolerance) << "vertex " << v;
}

Vec RestPosition(int v) {
  const VertexNormal& p = DravoBaseModel.vertices[v];
  return {p.x, p.y, p.z};
}

}  // namespace

// Speed 24: a key frame every tenth frame, the pose a tenth of the way further each frame.
TEST(PlayerAnimation, SpeedTwentyFourStepsEveryTenthFrame) {
  TestModels models(1);
  std::vector<uint16_t> verts{0};
  std::vector<uint8_t> skin{0};
  SetNode(0, &verts, 0, 0, 0);
  SetAngles(0, 3, 0.0f, 0, 0);
  SetAngles(0, 5, 1.0f, 0, 0);
  SetAngles(0, 7, 0.4f, 0, 0);
  DravoAni.skinList = skin.data();
  DravoAni.skinListLength = 1;
  SetAnimation(0, {3, 5, 7}, 1, 24);
  Play(0, 0, 1);
  const double keys[3] = {0.0, 1.0, 0.4};
  // Positions walk 0,1,2 and then loop to 1.
  const int positions[] = {0, 1, 2, 1, 2};
  for (int frame = 1; frame < 40; ++frame) {
    ProcessPlayerAnimation();
    int step = frame / 10;
    int at = positions[step], next = positions[step + 1];
    ASSERT_EQ(DravoAni.frame, at) << "frame " << frame;
    ASSERT_EQ(DravoAni.nextFrame, next) << "frame " << frame;
    ASSERT_EQ(DravoAni.frameTimer, (frame % 10) * 24);
    double f = (frame % 10) * 0.1;
    double angle = (1 - f) * keys[at] + f * keys[next];
    ExpectVertexAt(0, Apply(TurnAboutX(angle), RestPosition(0)));
  }
}

// A one-entry animation: the next position is always its loop position.
TEST(PlayerAnimation, OneFrameAnimationKeepsNextFrameAtLoop) {
  TestModels models(1);
  SetAnimation(3, {9}, 0, 240);
  Play(3, 0, 0);
  for (int frame = 0; frame < 5; ++frame) {
    ProcessPlayerAnimation();
    EXPECT_EQ(DravoAni.frame, 0);
    EXPECT_EQ(DravoAni.nextFrame, 0);
    EXPECT_EQ(DravoAni.frameTimer, 0);
  }
}

// Asking for running while standing: the blend restarts from the standing pose
// towards running's first entry at running's speed and completes at 240.
TEST(PlayerAnimation, RequestBlendsIntoNewAnimation) {
  TestModels models(1);
  std::vector<uint16_t> verts{0};
  std::vector<uint8_t> skin{0};
  SetNode(0, &verts, 0, 0, 0);
  SetAngles(0, 1, 0, 0.6f, 0);   // standing
  SetAngles(0, 2, 0, -0.2f, 0);  // running, first entry
  DravoAni.skinList = skin.data();
  DravoAni.skinListLength = 1;
  SetAnimation(0, {1}, 0, 10);
  SetAnimation(2, {2, 1}, 0, 99);
  Play(0, 0, 0);
  DravoAni.frameTimer = 100;
  SetPlayerAnimation(2, 0.5f);
  EXPECT_EQ(DravoAni.animation, 0);
  EXPECT_EQ(DravoAni.nextAnimation, 2);
  EXPECT_EQ(DravoAni.nextFrame, 0);
  EXPECT_EQ(DravoAni.frameTimer, 0);
  EXPECT_EQ(DravoAni.animations[2].speed, 64);
  for (int frame = 1; frame <= 3; ++frame) {
    ProcessPlayerAnimation();
    EXPECT_EQ(DravoAni.animation, 0);
    double f = frame * 64 / 240.0;
    ExpectVertexAt(0, Apply(TurnAboutY((1 - f) * 0.6 + f * -0.2), RestPosition(0)));
  }
  ProcessPlayerAnimation();  // 256: the switch
  EXPECT_EQ(DravoAni.animation, 2);
  EXPECT_EQ(DravoAni.frame, 0);
  EXPECT_EQ(DravoAni.nextFrame, 1);
  EXPECT_EQ(DravoAni.frameTimer, 16);
  // Asking again for what is already next only changes the speed.
  SetPlayerAnimation(2, 1.0f);
  EXPECT_EQ(DravoAni.frameTimer, 16);
  EXPECT_EQ(DravoAni.nextFrame, 1);
  EXPECT_EQ(DravoAni.animations[2].speed, 128);
}

TEST(PlayerAnimation, LeavingTheRollSwitchesAtOnce) {
  Play(4, 3, 4);
  DravoAni.frameTimer = 50;
  PlayerJumpRotationX = 2.0f;
  SetAnimation(0, {0}, 0, 17);
  SetPlayerAnimation(0, 9.0f);
  EXPECT_EQ(DravoAni.animation, 0);
  EXPECT_EQ(DravoAni.nextAnimation, 0);
  EXPECT_EQ(DravoAni.frame, 0);
  EXPECT_EQ(DravoAni.nextFrame, 0);
  EXPECT_EQ(DravoAni.frameTimer, 0);
  EXPECT_EQ(PlayerJumpRotationX, 0.0f);
  EXPECT_EQ(DravoAni.animations[0].speed, 17);  // other animations keep their speed
}

// The roll's spin loses 0.3 x value and wraps to 2pi below 0; its speed is value x 128.
TEST(PlayerAnimation, RollRequestSpinsAndSetsSpeed) {
  struct Case {
    float before, value, after;
    uint8_t speed;
  } cases[] = {
      {0.2f, 1.0f, 6.2831855f, 128}, {1.0f, 1.0f, 0.7f, 128},        {3.0f, 1.364f, 3.0f - 0.3f * 1.364f, 174},
      {0.0f, 0.0f, 0.0f, 0},         {1.0f, 2.5f, 1.0f - 0.75f, 64},  // 320: the low eight bits
  };
  for (const Case& c : cases) {
    PlayerJumpRotationX = c.before;
    SetPlayerAnimation(4, c.value);
    EXPECT_NEAR(PlayerJumpRotationX, c.after, 1e-6f) << c.before << " " << c.value;
    EXPECT_EQ(DravoAni.animations[4].speed, c.speed) << c.value;
  }
  EXPECT_EQ(DravoAni.nextAnimation, 4);
}

// A chain run a, b, c closed by 254, then 255 and two single nodes: a is posed
// by Ta Tb Tc, b by Tb Tc, c by Tc, and the singles by their own matrices.
TEST(PlayerAnimation, SkinListChainsAndSingles) {
  TestModels models(7);
  struct NodeSetup {
    int node;
    float pivot[3];
    float angles[3];
  } setup[5] = {
      {4, {0.5f, 3.0f, -1.0f}, {0.3f, -0.7f, 0.2f}},  {9, {1.0f, 5.0f, 0.0f}, {-0.4f, 0.25f, 0.9f}},
      {2, {0.0f, 6.0f, 0.5f}, {0.15f, 1.1f, -0.35f}}, {17, {2.0f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.0f}},
      {35, {-1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -1.2f}},
  };
  std::vector<uint16_t> verts[5] = {{0}, {1}, {2}, {3}, {4, 5}};
  M4 transform[5], rotation[5];
  for (int i = 0; i < 5; ++i) {
    const NodeSetup& s = setup[i];
    SetNode(s.node, &verts[i], s.pivot[0], s.pivot[1], s.pivot[2]);
    SetAngles(s.node, 0, s.angles[0], s.angles[1], s.angles[2]);
    rotation[i] = Mul(Mul(TurnAboutX(s.angles[0]), TurnAboutY(s.angles[1])), TurnAboutZ(s.angles[2]));
    transform[i] = Mul(Mul(Translate(-s.pivot[0], -s.pivot[1], -s.pivot[2]), rotation[i]),
                       Translate(s.pivot[0], s.pivot[1], s.pivot[2]));
  }
  std::vector<uint8_t> skin{254, 4, 9, 2, 254, 255, 17, 35};
  DravoAni.skinList = skin.data();
  DravoAni.skinListLength = (uint16_t)skin.size();
  SetAnimation(0, {0}, 0, 0);
  Play(0, 0, 0);
  for (int v = 0; v < 7; ++v) {
    DravoBaseModel.vertices[v].nx = 0.6f;
    DravoBaseModel.vertices[v].ny = 0.0f;
    DravoBaseModel.vertices[v].nz = 0.8f;
    DravoModel.vertices[v] = DravoBaseModel.vertices[v];
  }
  ProcessPlayerAnimation();

  M4 chainA = Mul(Mul(transform[0], transform[1]), transform[2]);
  M4 chainB = Mul(transform[1], transform[2]);
  M4 turnA = Mul(Mul(rotation[0], rotation[1]), rotation[2]);
  M4 turnB = Mul(rotation[1], rotation[2]);
  Vec normal = {0.6, 0.0, 0.8};
  ExpectVertexAt(0, Apply(chainA, RestPosition(0)));
  ExpectVertexAt(1, Apply(chainB, RestPosition(1)));
  ExpectVertexAt(2, Apply(transform[2], RestPosition(2)));
  ExpectVertexAt(3, Apply(transform[3], RestPosition(3)));
  ExpectVertexAt(4, Apply(transform[4], RestPosition(4)));
  ExpectVertexAt(5, Apply(transform[4], RestPosition(5)));
  ExpectNormalAt(0, Apply(turnA, normal));
  ExpectNormalAt(1, Apply(turnB, normal));
  ExpectNormalAt(2, Apply(rotation[2], normal));
  ExpectNormalAt(3, Apply(rotation[3], normal));
  // No node lists vertex 6: it keeps its rest pose.
  ExpectVertexAt(6, RestPosition(6), 0);
  ExpectNormalAt(6, {0.6f, 0.0f, 0.8f}, 0);
  // Texture coordinates are never touched.
  EXPECT_EQ(DravoModel.vertices[0].u, DravoBaseModel.vertices[0].u);
}

// Data that breaks the record's limits poses what it can and reads and writes
// nothing out of bounds: vertex numbers beyond either model, node numbers
// beyond 36 in the skin list, a chain run the list ends before closing,
// key-frame numbers beyond the record and a loop position beyond the list.
TEST(PlayerAnimation, OutOfRangeDataIsSkipped) {
  TestModels models(3);
  DravoModel.vertexCount = 2;  // a posed copy smaller than the rest pose
  std::vector<uint16_t> wide{2, 7, 65535, 1};
  std::vector<uint16_t> one{0};
  SetNode(1, &wide, 0, 0, 0);
  SetNode(3, &one, 0, 0, 0);
  SetAngles(1, 0, 0.5f, 0, 0);
  SetAngles(3, 0, 0, 0, 0.25f);
  // 200 and 40 are no nodes; the list ends inside a chain run.
  std::vector<uint8_t> skin{200, 255, 1, 254, 3, 40, 1};
  DravoAni.skinList = skin.data();
  DravoAni.skinListLength = (uint16_t)skin.size();
  // Key frame 0 from position 0, then position 1 names key frame 500 and the loop points past the list.
  SetAnimation(0, {0, 500}, 250, 240);
  Play(0, 0, 0);
  ProcessPlayerAnimation();  // timer 240: to position 1 (key frame 500), next = loop 250
  EXPECT_EQ(DravoAni.frame, 1);
  EXPECT_EQ(DravoAni.nextFrame, 250);
  // Both key frames out of range: every node at rest, so every listed vertex
  // in range of both models is written with its rest position.
  ExpectVertexAt(0, RestPosition(0), 1e-6);
  ExpectVertexAt(1, RestPosition(1), 1e-6);
  for (int frame = 0; frame < 300; ++frame) ProcessPlayerAnimation();
  // Vertex 2 lies beyond the posed copy and is never written.
  EXPECT_EQ(models.posed[2].x, models.base[2].x);

  // With real key frames, the unclosed run 3, (40), 1 poses node 3 by T3 x T1.
  SetAnimation(0, {0}, 0, 0);
  Play(0, 0, 0);
  ProcessPlayerAnimation();
  M4 chain = Mul(TurnAboutZ(0.25), TurnAboutX(0.5));
  ExpectVertexAt(0, Apply(chain, RestPosition(0)));
  ExpectVertexAt(1, Apply(TurnAboutX(0.5), RestPosition(1)));
}

// What the loader keeps because playback reads it safely: an empty slot, a
// loop frame equal to the frame count, a full frame list looping past its
// end, and entries naming key frames the file leaves unfilled. Every
// animation, blended into from every other, plays without leaving the record
// (the sanitizers watch the reads), and an unfilled key frame poses the rest.
TEST(PlayerAnimation, OddFilesTheLoaderKeepsPlaySafely) {
  TestModels models(4);
  AnimationSource source;
  source.keyFrameCount = 2;
  source.nodes = {AnimationNodeSource{"Body", {0, 0, 0}, {0, 1}, {30, 0, 0, 60, 0, 0}},
                  AnimationNodeSource{"Arm", {1, 0, 0}, {2, 3}, {0, 20, 0, 0, 40, 0}}};
  source.skinList = {SKIN_SINGLE_MODE, 0, SKIN_CHAIN_MODE, 1, 0, SKIN_SINGLE_MODE};
  std::vector<uint16_t> full(ANIMATION_FRAME_LIMIT, 1);
  source.animations = {
      AnimationEntrySource{"Stand", 24, 2, {0, 1}},
      AnimationEntrySource{"Empty", 40, 0, {}},
      AnimationEntrySource{"Run", 240, 1, {1, 50, 99}},
      AnimationEntrySource{"Wait", 7, 0, {}},
      AnimationEntrySource{"Roll", 120, ANIMATION_FRAME_LIMIT, full},
      AnimationEntrySource{"Start", 0, 0, {}},
  };
  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, &source);
  ASSERT_TRUE(ReadAnimation(&DravoAni, bytes.data(), bytes.size())) << GetLoadFailureReason();

  for (int from = 0; from < ANIMATION_LIMIT; ++from) {
    for (int to = 0; to < ANIMATION_LIMIT; ++to) {
      Play(from, 0, 0);
      SetPlayerAnimation((unsigned char)to, 1.5f);
      for (int frame = 0; frame < 300; ++frame) {
        ProcessPlayerAnimation();
        ASSERT_LE(DravoAni.frame, ANIMATION_FRAME_LIMIT) << from << " to " << to;
        ASSERT_LE(DravoAni.nextFrame, ANIMATION_FRAME_LIMIT) << from << " to " << to;
        for (const VertexNormal& v : models.posed) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z + v.nx + v.ny + v.nz));
      }
    }
  }

  // Entry 1 of "Run" names key frame 50, which the file does not fill.
  for (VertexNormal& v : models.posed) v.x = v.y = v.z = 99.0f;
  DravoAni.animations[2].speed = 0;
  Play(2, 1, 1);
  ProcessPlayerAnimation();
  for (int v = 0; v < 4; ++v) ExpectVertexAt(v, RestPosition(v));
  ReleaseAnimation(&DravoAni);
}
