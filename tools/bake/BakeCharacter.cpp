// The player: Dravo, a small blue dragon with a cream belly, big eyes, ears
// and orange spikes; its skeleton and animations; its painted texture; and
// the ball drawn while it rolls.
//
// The model faces -z (the game turns it by pi - heading, so -z ends up
// pointing where the player runs) and its left side is +x. Its feet stand on
// y = 0 and its ear tips reach about 10.3.
//
// The skeleton is posed by the game's skin-list walk: every node turns about
// its pivot by its key-frame angles, applied about x, then y, then z (the
// format stores them as "rotationZ", "rotationY", "rotationX"). The body is a
// single node; every other part is a chain run that ends at the body, so a
// limb follows its parents.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Bake.h"
#include "CharacterMesh.h"
#include "assets/Reader.h"
#include "assets/Writer.h"

namespace {

// ---- Texture atlas -----------------------------------------------------------

const int SKIN_SIZE = 256;

enum SkinRegion {
  REGION_BODY,
  REGION_HEAD,
  REGION_SNOUT,
  REGION_EYE,
  REGION_LIMB,
  REGION_SPIKE,
  REGION_FOOT,
  REGION_HAND,
  REGION_BALL,
  REGION_COUNT
};

// Pixel rectangles of the atlas: x0, y0, x1, y1.
const int REGION_PIXELS[REGION_COUNT][4] = {
    {0, 0, 128, 128},     {128, 0, 256, 128}, {0, 128, 64, 192},   {64, 128, 128, 192},  {128, 128, 192, 192},
    {192, 128, 256, 192}, {0, 192, 64, 256},  {64, 192, 128, 256}, {128, 192, 256, 256},
};

UvRect RegionRect(SkinRegion region) {
  const int* p = REGION_PIXELS[region];
  return UvRect{p[0] / (float)SKIN_SIZE, p[1] / (float)SKIN_SIZE, p[2] / (float)SKIN_SIZE, p[3] / (float)SKIN_SIZE};
}

struct Colour {
  float r, g, b;
};

const Colour BLUE = {0.16f, 0.50f, 0.86f};
const Colour DEEP_BLUE = {0.09f, 0.30f, 0.62f};
const Colour CREAM = {0.99f, 0.90f, 0.68f};
const Colour ORANGE = {1.00f, 0.45f, 0.08f};
const Colour YELLOW = {1.00f, 0.88f, 0.30f};
const Colour WHITE = {0.98f, 0.98f, 0.98f};
const Colour INK = {0.06f, 0.05f, 0.10f};
const Colour IRIS = {0.15f, 0.62f, 0.30f};

Colour Mix(Colour a, Colour b, float t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour a, float s) { return Colour{a.r * s, a.g * s, a.b * s}; }

// 0 outside edge0, 1 inside edge1, smooth between.
float Step(float edge0, float edge1, float x) {
  float t = (x - edge0) / (edge1 - edge0);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return t * t * (3 - 2 * t);
}

// A fixed hash of a lattice point, for scale speckles that bake the same every run.
float Hash(int x, int y) {
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (float)((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Soft scales: slightly darker cells in a staggered lattice.
float ScaleShade(float u, float v, float cellsU, float cellsV) {
  float x = u * cellsU, y = v * cellsV;
  int row = (int)std::floor(y);
  if (row & 1) x += 0.5f;
  float fx = x - std::floor(x) - 0.5f, fy = y - std::floor(y) - 0.5f;
  float edge = Step(0.28f, 0.5f, std::sqrt(fx * fx + fy * fy));
  return 1.0f - 0.07f * edge - 0.05f * Hash((int)std::floor(x), row);
}

float Pi() { return 3.14159265f; }

// Distance on the surface grid between (u, v) and a spot at angle spotU, row spotV;
// u wraps around.
float SpotDistance(float u, float v, float spotU, float spotV, float uWeight) {
  float du = std::fabs(u - spotU);
  if (du > 0.5f) du = 1 - du;
  return std::sqrt(du * du * uWeight * uWeight + (v - spotV) * (v - spotV));
}

// Colour of a region at its local surface coordinates (u around, v pole to pole).
Colour PaintRegion(SkinRegion region, float u, float v) {
  // Angle around the pole axis: for the forward-facing parts, a quarter turn
  // is straight up and three quarters straight down.
  float theta = u * 2 * Pi();
  switch (region) {
    case REGION_BODY: {
      // A cream belly patch around the front pole, reaching further down than up.
      float edge = 0.30f - 0.07f * std::sin(theta);
      Colour skin = Mix(BLUE, DEEP_BLUE, Step(0.6f, 0.95f, v));
      skin = Scale(skin, ScaleShade(u, v, 16, 10));
      // Plates across the belly: bands of its height (v from the pole times
      // the sine of the angle runs up the front).
      float height = v * std::sin(theta) + 0.5f;
      Colour belly = Scale(CREAM, 1.0f - 0.10f * Step(0.38f, 0.5f, std::fabs(std::fmod(height * 9, 1.0f) - 0.5f)));
      return Mix(skin, belly, Step(edge + 0.02f, edge - 0.02f, v));
    }
    case REGION_HEAD: {
      Colour skin = Mix(BLUE, DEEP_BLUE, Step(0.55f, 1.0f, v));
      skin = Scale(skin, ScaleShade(u, v, 20, 10));
      // Lighter cheeks below the eyes.
      float cheek = Step(0.40f, 0.25f, v) * Step(0.1f, -0.6f, std::sin(theta));
      return Mix(skin, Mix(BLUE, CREAM, 0.55f), cheek);
    }
    case REGION_SNOUT: {
      Colour base = Mix(CREAM, BLUE, Step(0.5f, 0.8f, v));
      // Two nostrils above the tip and a smile below it.
      float nostril = std::fmin(SpotDistance(u, v, 0.19f, 0.26f, 1.2f), SpotDistance(u, v, 0.31f, 0.26f, 1.2f));
      Colour c = Mix(base, INK, Step(0.05f, 0.03f, nostril));
      float smileV = 0.40f + 0.05f * std::cos((u - 0.75f) * 2 * Pi() * 1.6f);
      bool lower = std::sin(theta) < -0.35f;
      if (lower) c = Mix(c, INK, Step(0.03f, 0.012f, std::fabs(v - smileV)));
      return c;
    }
    case REGION_EYE: {
      // Pupil at the front pole, a green iris ring, a white glint up and to one side.
      Colour c = Mix(INK, IRIS, Step(0.15f, 0.17f, v));
      c = Mix(c, WHITE, Step(0.25f, 0.27f, v));
      c = Mix(c, Scale(WHITE, 0.82f), Step(0.6f, 1.0f, v));
      float glint = SpotDistance(u, v, 0.30f, 0.10f, 0.45f);
      return Mix(c, WHITE, Step(0.05f, 0.03f, glint));
    }
    case REGION_LIMB: return Scale(Mix(BLUE, DEEP_BLUE, 0.25f * v), ScaleShade(u, v, 10, 8));
    case REGION_SPIKE:
      // Cone rows: the base disc up to v 0.75, then the side from rim to tip.
      return Mix(ORANGE, YELLOW, Step(0.75f, 1.0f, v));
    case REGION_FOOT: {
      Colour c = Mix(DEEP_BLUE, BLUE, 0.35f);
      // Three cream claws across the front and a lighter sole.
      for (int claw = 0; claw < 3; claw++) {
        float clawU = 0.62f + 0.13f * claw;
        c = Mix(c, CREAM, Step(0.07f, 0.045f, SpotDistance(u, v, clawU, 0.10f, 0.8f)));
      }
      float sole = Step(-0.55f, -0.8f, std::sin(theta)) * Step(0.15f, 0.25f, v);
      return Mix(c, Scale(CREAM, 0.85f), sole);
    }
    case REGION_HAND: return Mix(CREAM, Scale(CREAM, 0.85f), Step(0.5f, 1.0f, v));
    case REGION_BALL: {
      // A spinning blur: bands around the roll axis (v runs across them),
      // streaked along the spin (u), with an orange band where the spikes are.
      Colour c = Mix(DEEP_BLUE, BLUE, 0.5f + 0.5f * std::sin(v * 9 * Pi()));
      float streak = 0.5f + 0.5f * std::sin(u * 2 * Pi() * 6 + 3 * std::sin(v * 7 * Pi()));
      c = Mix(c, Mix(BLUE, WHITE, 0.35f), 0.35f * streak * Step(0.15f, 0.35f, v) * Step(0.85f, 0.65f, v));
      float spikes = Step(0.10f, 0.02f, std::fabs(v - 0.5f));
      c = Mix(c, Mix(ORANGE, YELLOW, streak), spikes * 0.85f);
      float belly = Step(0.22f, 0.12f, std::fabs(v - 0.5f)) * Step(0.2f, 0.6f, std::sin(theta * 2));
      return Mix(c, CREAM, 0.25f * belly);
    }
    default: return BLUE;
  }
}

std::vector<uint8_t> PaintSkin() {
  std::vector<uint8_t> pixels(SKIN_SIZE * SKIN_SIZE * 4);
  for (int region = 0; region < REGION_COUNT; region++) {
    const int* p = REGION_PIXELS[region];
    for (int y = p[1]; y < p[3]; y++) {
      for (int x = p[0]; x < p[2]; x++) {
        // Texel centres in the region's own 0..1 coordinates.
        float u = (x - p[0] + 0.5f) / (p[2] - p[0]);
        float v = (y - p[1] + 0.5f) / (p[3] - p[1]);
        Colour c = PaintRegion((SkinRegion)region, u, v);
        uint8_t* out = &pixels[(y * SKIN_SIZE + x) * 4];
        out[0] = (uint8_t)std::lround(std::fmin(std::fmax(c.r, 0.0f), 1.0f) * 255);
        out[1] = (uint8_t)std::lround(std::fmin(std::fmax(c.g, 0.0f), 1.0f) * 255);
        out[2] = (uint8_t)std::lround(std::fmin(std::fmax(c.b, 0.0f), 1.0f) * 255);
        out[3] = 255;
      }
    }
  }
  return pixels;
}

// ---- Skeleton ------------------------------------------------------------------

enum Node {
  NODE_BODY,
  NODE_HEAD,
  NODE_EARS,
  NODE_UPPER_ARM_L,
  NODE_FOREARM_L,
  NODE_UPPER_ARM_R,
  NODE_FOREARM_R,
  NODE_THIGH_L,
  NODE_SHIN_L,
  NODE_FOOT_L,
  NODE_THIGH_R,
  NODE_SHIN_R,
  NODE_FOOT_R,
  NODE_TAIL,
  NODE_COUNT
};

const char* const NODE_NAMES[NODE_COUNT] = {
    "Body",   "Head",  "Ears",  "UpperArmL", "ForearmL", "UpperArmR", "ForearmR",
    "ThighL", "ShinL", "FootL", "ThighR",    "ShinR",    "FootR",     "Tail",
};

// Joint positions in the rest pose; each node turns about its own.
const float PIVOTS[NODE_COUNT][3] = {
    {0, 4.6f, 0.1f},        // body: the middle of the trunk
    {0, 6.7f, 0.1f},        // head: the neck
    {0, 9.0f, 0.2f},        // ears: the crown
    {1.75f, 6.3f, 0.0f},    // left shoulder
    {2.5f, 5.0f, -0.1f},    // left elbow
    {-1.75f, 6.3f, 0.0f},   // right shoulder
    {-2.5f, 5.0f, -0.1f},   // right elbow
    {1.05f, 3.6f, 0.2f},    // left hip
    {1.1f, 2.0f, -0.1f},    // left knee
    {1.1f, 0.75f, 0.15f},   // left ankle
    {-1.05f, 3.6f, 0.2f},   // right hip
    {-1.1f, 2.0f, -0.1f},   // right knee
    {-1.1f, 0.75f, 0.15f},  // right ankle
    {0, 3.6f, 1.4f},        // tail root
};

// The body alone, then one chain run per limb listing a node and its parents
// up to the body.
const uint8_t SKIN_LIST[] = {
    255,
    NODE_BODY,
    254,
    NODE_HEAD,
    NODE_BODY,
    254,
    NODE_EARS,
    NODE_HEAD,
    NODE_BODY,
    254,
    NODE_FOREARM_L,
    NODE_UPPER_ARM_L,
    NODE_BODY,
    254,
    NODE_FOREARM_R,
    NODE_UPPER_ARM_R,
    NODE_BODY,
    254,
    NODE_FOOT_L,
    NODE_SHIN_L,
    NODE_THIGH_L,
    NODE_BODY,
    254,
    NODE_FOOT_R,
    NODE_SHIN_R,
    NODE_THIGH_R,
    NODE_BODY,
    254,
    NODE_TAIL,
    NODE_BODY,
    255,
};

// ---- Model -------------------------------------------------------------------------

Ellipsoid Ell(float x, float y, float z, float rx, float ry, float rz, float px, float py, float pz) {
  Ellipsoid e;
  e.centre[0] = x, e.centre[1] = y, e.centre[2] = z;
  e.radius[0] = rx, e.radius[1] = ry, e.radius[2] = rz;
  e.pole[0] = px, e.pole[1] = py, e.pole[2] = pz;
  return e;
}

Capsule Cap(float ax, float ay, float az, float bx, float by, float bz, float ra, float rb) {
  return Capsule{{ax, ay, az}, {bx, by, bz}, ra, rb};
}

Cone Spike(float bx, float by, float bz, float tx, float ty, float tz, float radius) {
  return Cone{{bx, by, bz}, {tx, ty, tz}, radius};
}

void BuildDravo(BakeMesh* mesh) {
  const UvRect body = RegionRect(REGION_BODY), head = RegionRect(REGION_HEAD), snout = RegionRect(REGION_SNOUT),
               eye = RegionRect(REGION_EYE), limb = RegionRect(REGION_LIMB), spike = RegionRect(REGION_SPIKE),
               foot = RegionRect(REGION_FOOT), hand = RegionRect(REGION_HAND);

  // Trunk, with the belly patch on its front pole.
  AddEllipsoid(mesh, Ell(0, 5.0f, 0.1f, 2.0f, 2.3f, 1.8f, 0, -0.15f, -1), 22, 14, body, NODE_BODY);
  // Spikes down the back, and the tail with its tip.
  AddCone(mesh, Spike(0, 6.6f, 1.35f, 0, 7.3f, 2.3f, 0.45f), 8, spike, NODE_BODY);
  AddCone(mesh, Spike(0, 5.4f, 1.75f, 0, 5.8f, 2.85f, 0.5f), 8, spike, NODE_BODY);
  AddCone(mesh, Spike(0, 4.1f, 1.7f, 0, 4.2f, 2.75f, 0.45f), 8, spike, NODE_BODY);
  AddCapsule(mesh, Cap(0, 3.6f, 1.4f, 0, 2.1f, 3.9f, 0.75f, 0.25f), 10, 8, limb, NODE_TAIL);
  AddCone(mesh, Spike(0, 2.0f, 3.95f, 0, 1.9f, 4.9f, 0.32f), 8, spike, NODE_TAIL);

  // Head: a round skull, a snout, two big eyes, a crest of spikes.
  AddEllipsoid(mesh, Ell(0, 8.0f, 0, 1.95f, 1.8f, 1.85f, 0, 0, -1), 22, 14, head, NODE_HEAD);
  AddEllipsoid(mesh, Ell(0, 7.25f, -1.55f, 1.15f, 0.8f, 0.9f, 0, 0, -1), 16, 10, snout, NODE_HEAD);
  AddEllipsoid(mesh, Ell(0.72f, 8.45f, -1.42f, 0.58f, 0.66f, 0.5f, 0.3f, 0.1f, -1), 14, 10, eye, NODE_HEAD);
  AddEllipsoid(mesh, Ell(-0.72f, 8.45f, -1.42f, 0.58f, 0.66f, 0.5f, -0.3f, 0.1f, -1), 14, 10, eye, NODE_HEAD);
  AddCone(mesh, Spike(0, 9.5f, 0.6f, 0, 10.25f, 1.35f, 0.42f), 8, spike, NODE_HEAD);
  AddCone(mesh, Spike(0, 8.9f, 1.45f, 0, 9.35f, 2.45f, 0.4f), 8, spike, NODE_HEAD);
  // Ears: swept-back cones on the crown, turned by their own node.
  AddCone(mesh, Spike(1.1f, 9.3f, 0.1f, 1.95f, 10.3f, 0.55f, 0.42f), 8, spike, NODE_EARS);
  AddCone(mesh, Spike(-1.1f, 9.3f, 0.1f, -1.95f, 10.3f, 0.55f, 0.42f), 8, spike, NODE_EARS);

  // Arms: upper arm, then forearm with its hand and two claws.
  for (int side = 0; side < 2; side++) {
    float s = side == 0 ? 1.0f : -1.0f;
    uint8_t upper = side == 0 ? NODE_UPPER_ARM_L : NODE_UPPER_ARM_R;
    uint8_t fore = side == 0 ? NODE_FOREARM_L : NODE_FOREARM_R;
    AddCapsule(mesh, Cap(s * 1.75f, 6.3f, 0.0f, s * 2.5f, 5.0f, -0.1f, 0.5f, 0.4f), 10, 8, limb, upper);
    AddCapsule(mesh, Cap(s * 2.5f, 5.0f, -0.1f, s * 2.75f, 3.95f, -0.4f, 0.4f, 0.34f), 10, 8, limb, fore);
    AddEllipsoid(mesh, Ell(s * 2.8f, 3.55f, -0.5f, 0.52f, 0.55f, 0.5f, 0, -1, -0.3f), 10, 8, hand, fore);
    AddCone(mesh, Spike(s * 2.62f, 3.2f, -0.85f, s * 2.55f, 2.95f, -1.2f, 0.13f), 6, hand, fore);
    AddCone(mesh, Spike(s * 2.98f, 3.2f, -0.85f, s * 3.05f, 2.95f, -1.2f, 0.13f), 6, hand, fore);
  }

  // Legs: thigh, shin, and a big foot whose sole lies on y = 0.
  for (int side = 0; side < 2; side++) {
    float s = side == 0 ? 1.0f : -1.0f;
    uint8_t thigh = side == 0 ? NODE_THIGH_L : NODE_THIGH_R;
    uint8_t shin = side == 0 ? NODE_SHIN_L : NODE_SHIN_R;
    uint8_t footNode = side == 0 ? NODE_FOOT_L : NODE_FOOT_R;
    AddCapsule(mesh, Cap(s * 1.05f, 3.6f, 0.2f, s * 1.1f, 2.0f, -0.1f, 0.8f, 0.58f), 12, 8, limb, thigh);
    AddCapsule(mesh, Cap(s * 1.1f, 2.0f, -0.1f, s * 1.1f, 0.75f, 0.15f, 0.55f, 0.45f), 10, 8, limb, shin);
    AddEllipsoid(mesh, Ell(s * 1.1f, 0.52f, -0.4f, 0.85f, 0.52f, 1.35f, 0, 0, -1), 14, 10, foot, footNode);
  }
}

void BuildBall(BakeMesh* mesh) {
  // Poles on the roll axis (x), so the painted bands run the way the player spins.
  AddEllipsoid(mesh, Ell(0, 3.8f, 0, 3.8f, 3.8f, 3.8f, 1, 0, 0), 32, 20, RegionRect(REGION_BALL), 0);
}

// ---- Animation ------------------------------------------------------------------------

const int MAX_KEYS = 100;

// One key frame: whole degrees per node, about x, y and z in that order
// (the file's rotationZ, rotationY, rotationX).
struct Pose {
  int16_t angle[NODE_COUNT][3];
};

void Pitch(Pose* pose, int node, float degrees) { pose->angle[node][0] = (int16_t)std::lround(degrees); }
void Yaw(Pose* pose, int node, float degrees) { pose->angle[node][1] = (int16_t)std::lround(degrees); }
void Roll(Pose* pose, int node, float degrees) { pose->angle[node][2] = (int16_t)std::lround(degrees); }

// Arms hang a little away from the trunk, elbows soft.
Pose RestPose() {
  Pose pose = {};
  Roll(&pose, NODE_UPPER_ARM_L, 6);
  Roll(&pose, NODE_UPPER_ARM_R, -6);
  Pitch(&pose, NODE_FOREARM_L, 10);
  Pitch(&pose, NODE_FOREARM_R, 10);
  return pose;
}

// Positive pitch swings a hanging part forward (towards -z) and tips a part
// above its pivot backward; positive roll lifts the left (+x) arm outward.
Pose IdlePose(float breath) {
  Pose pose = RestPose();
  Pitch(&pose, NODE_BODY, -3 * breath);
  Pitch(&pose, NODE_HEAD, 3 - 5 * breath);
  Pitch(&pose, NODE_EARS, -6 * breath);
  Roll(&pose, NODE_UPPER_ARM_L, 6 + 5 * breath);
  Roll(&pose, NODE_UPPER_ARM_R, -6 - 5 * breath);
  Pitch(&pose, NODE_FOREARM_L, 10 + 8 * breath);
  Pitch(&pose, NODE_FOREARM_R, 10 + 8 * breath);
  Yaw(&pose, NODE_TAIL, 10 - 20 * breath);
  return pose;
}

// One phase of the run cycle, in radians.
Pose RunPose(float phase) {
  float s = std::sin(phase), c = std::cos(phase);
  Pose pose = {};
  Pitch(&pose, NODE_BODY, -14 + 3 * std::cos(2 * phase));
  Yaw(&pose, NODE_BODY, 7 * s);
  Pitch(&pose, NODE_HEAD, 10);
  Yaw(&pose, NODE_HEAD, -5 * s);
  Pitch(&pose, NODE_EARS, 18);
  float thighL = 42 * s, thighR = -42 * s;
  float shinL = -(12 + 60 * std::fmax(0.0f, c)), shinR = -(12 + 60 * std::fmax(0.0f, -c));
  Pitch(&pose, NODE_THIGH_L, thighL);
  Pitch(&pose, NODE_THIGH_R, thighR);
  Pitch(&pose, NODE_SHIN_L, shinL);
  Pitch(&pose, NODE_SHIN_R, shinR);
  Pitch(&pose, NODE_FOOT_L, -0.7f * (thighL + shinL));
  Pitch(&pose, NODE_FOOT_R, -0.7f * (thighR + shinR));
  Pitch(&pose, NODE_UPPER_ARM_L, -50 * s);
  Pitch(&pose, NODE_UPPER_ARM_R, 50 * s);
  Roll(&pose, NODE_UPPER_ARM_L, 14);
  Roll(&pose, NODE_UPPER_ARM_R, -14);
  Pitch(&pose, NODE_FOREARM_L, 65 - 15 * s);
  Pitch(&pose, NODE_FOREARM_R, 65 + 15 * s);
  Pitch(&pose, NODE_TAIL, -22);
  Yaw(&pose, NODE_TAIL, -14 * s);
  return pose;
}

// The waiting idle: hands on hips, looking one way (look +1 or -1, 0 up),
// the right foot tapping when tap is set.
Pose WaitPose(int look, bool tap) {
  Pose pose = {};
  Roll(&pose, NODE_UPPER_ARM_L, 35);
  Roll(&pose, NODE_UPPER_ARM_R, -35);
  Pitch(&pose, NODE_UPPER_ARM_L, -12);
  Pitch(&pose, NODE_UPPER_ARM_R, -12);
  Roll(&pose, NODE_FOREARM_L, -85);
  Roll(&pose, NODE_FOREARM_R, 85);
  Yaw(&pose, NODE_HEAD, 32 * look);
  Yaw(&pose, NODE_BODY, 6 * look);
  if (look == 0) {
    Pitch(&pose, NODE_HEAD, 14);
    Pitch(&pose, NODE_EARS, -12);
  }
  Yaw(&pose, NODE_TAIL, 14 * look);
  if (tap) Pitch(&pose, NODE_FOOT_R, 22);
  return pose;
}

// Rolled up into a ball about (0, 5.4, 0), the point the game spins the
// curled player about.
Pose CurlPose() {
  Pose pose = {};
  Pitch(&pose, NODE_BODY, 15);
  Pitch(&pose, NODE_HEAD, -90);
  Pitch(&pose, NODE_EARS, 80);
  Pitch(&pose, NODE_UPPER_ARM_L, 45);
  Pitch(&pose, NODE_UPPER_ARM_R, 45);
  Roll(&pose, NODE_UPPER_ARM_L, -15);
  Roll(&pose, NODE_UPPER_ARM_R, 15);
  Pitch(&pose, NODE_FOREARM_L, 95);
  Pitch(&pose, NODE_FOREARM_R, 95);
  Pitch(&pose, NODE_THIGH_L, 100);
  Pitch(&pose, NODE_THIGH_R, 100);
  Pitch(&pose, NODE_SHIN_L, -130);
  Pitch(&pose, NODE_SHIN_R, -130);
  Pitch(&pose, NODE_FOOT_L, 30);
  Pitch(&pose, NODE_FOOT_R, 30);
  Pitch(&pose, NODE_TAIL, -80);
  return pose;
}

// The start-up greeting: the right arm up, waving.
Pose WavePose(float swing) {
  Pose pose = RestPose();
  Roll(&pose, NODE_UPPER_ARM_R, -145);
  Roll(&pose, NODE_FOREARM_R, -15 + 30 * swing);
  Pitch(&pose, NODE_HEAD, 6);
  Roll(&pose, NODE_HEAD, -6);
  Yaw(&pose, NODE_TAIL, -12 + 24 * swing);
  return pose;
}

struct AnimationDef {
  const char* name;
  uint8_t speed;
  uint8_t loopFrame;
  int frameCount;
  uint16_t frames[16];
};

struct CharacterRig {
  Pose keys[MAX_KEYS];
  int keyCount;
  AnimationDef animations[10];
  int animationCount;
};

int AddKey(CharacterRig* rig, const Pose& pose) {
  rig->keys[rig->keyCount] = pose;
  return rig->keyCount++;
}

void BuildRig(CharacterRig* rig) {
  rig->keyCount = 0;
  AddKey(rig, RestPose());
  uint16_t idleA = (uint16_t)AddKey(rig, IdlePose(0)), idleB = (uint16_t)AddKey(rig, IdlePose(1));
  uint16_t run[6];
  for (int k = 0; k < 6; k++) run[k] = (uint16_t)AddKey(rig, RunPose(k * Pi() / 3));
  uint16_t lookLeft = (uint16_t)AddKey(rig, WaitPose(1, false)), tapLeft = (uint16_t)AddKey(rig, WaitPose(1, true));
  uint16_t lookRight = (uint16_t)AddKey(rig, WaitPose(-1, false)), tapRight = (uint16_t)AddKey(rig, WaitPose(-1, true));
  uint16_t lookUp = (uint16_t)AddKey(rig, WaitPose(0, false));
  uint16_t curl = (uint16_t)AddKey(rig, CurlPose());
  uint16_t waveA = (uint16_t)AddKey(rig, WavePose(0)), waveB = (uint16_t)AddKey(rig, WavePose(1));

  // 240 timer steps make one key frame: speed 5 holds each for 48 game frames.
  AnimationDef stand = {"Stand", 5, 0, 2, {idleA, idleB}};
  AnimationDef runCycle = {"Run", 60, 0, 6, {run[0], run[1], run[2], run[3], run[4], run[5]}};
  AnimationDef wait = {"Wait",
                       6,
                       0,
                       12,
                       {lookLeft, tapLeft, lookLeft, tapLeft, lookLeft, lookUp, lookRight, tapRight, lookRight,
                        tapRight, lookRight, lookUp}};
  // Entry 0 shows the curled player inside the see-through ball; the other
  // entries are drawn as the solid ball, so the roll flickers like a blur.
  AnimationDef roll = {"Roll", 128, 0, 3, {curl, curl, curl}};
  AnimationDef start = {"Start", 10, 0, 2, {waveA, waveB}};
  rig->animations[0] = stand;
  rig->animations[1] = stand;  // unused by the game: the standing idle again
  rig->animations[1].name = "Stand2";
  rig->animations[2] = runCycle;
  rig->animations[3] = wait;
  rig->animations[4] = roll;
  rig->animations[5] = start;
  rig->animationCount = 6;
}

// ---- Files -----------------------------------------------------------------------------

bool WriteMesh(const BakeMesh* mesh, const std::string& path) {
  if (mesh->overflow || mesh->vertexCount > 65535 || mesh->indexCount > 65535) return false;
  TMF model = {};
  model.vertices = const_cast<VertexNormal*>(mesh->vertices);
  model.vertexCount = (uint16_t)mesh->vertexCount;
  model.indices = const_cast<uint16_t*>(mesh->indices);
  model.indexCount = (uint16_t)mesh->indexCount;
  return MakeParentDirs(path) && WriteModelFile(&model, path.c_str());
}

// The animation as the writer takes it: each node owns the vertices tagged
// with its number.
void BuildAnimationSource(const CharacterRig& rig, const BakeMesh& mesh, AnimationSource* source) {
  source->keyFrameCount = (uint16_t)rig.keyCount;
  source->nodes.resize(NODE_COUNT);
  for (int node = 0; node < NODE_COUNT; node++) {
    AnimationNodeSource& out = source->nodes[node];
    out.name = NODE_NAMES[node];
    for (int k = 0; k < 3; k++) out.pivot[k] = PIVOTS[node][k];
    for (int v = 0; v < mesh.vertexCount; v++)
      if (mesh.tags[v] == node) out.vertices.push_back((uint16_t)v);
    for (int key = 0; key < rig.keyCount; key++)
      for (int axis = 0; axis < 3; axis++) out.angles.push_back(rig.keys[key].angle[node][axis]);
  }
  source->skinList.assign(SKIN_LIST, SKIN_LIST + sizeof(SKIN_LIST));
  for (int a = 0; a < rig.animationCount; a++) {
    const AnimationDef& def = rig.animations[a];
    AnimationEntrySource entry;
    entry.name = def.name;
    entry.speed = def.speed;
    entry.loopFrame = def.loopFrame;
    entry.frames.assign(def.frames, def.frames + def.frameCount);
    source->animations.push_back(entry);
  }
}

}  // namespace

bool BakeCharacter(const std::string& out) {
  static BakeMesh dravo, ball;
  memset(&dravo, 0, sizeof(dravo));
  memset(&ball, 0, sizeof(ball));
  BuildDravo(&dravo);
  BuildBall(&ball);
  static CharacterRig rig;
  memset(&rig, 0, sizeof(rig));
  BuildRig(&rig);

  std::string folder = out + "/Data/Characters/";
  if (!WriteMesh(&dravo, folder + "Dravo.tmf")) return false;
  if (!WriteMesh(&ball, folder + "Ball.tmf")) return false;
  AnimationSource animation;
  BuildAnimationSource(rig, dravo, &animation);
  if (!MakeParentDirs(folder + "Dravo.ani") || !WriteAnimationFile(&animation, (folder + "Dravo.ani").c_str()))
    return false;
  std::vector<uint8_t> skin = PaintSkin();
  if (!WritePng(folder + "Dravo.png", SKIN_SIZE, SKIN_SIZE, skin.data())) return false;
  printf("  Dravo: %d vertices, %d triangles, %d nodes, %d key frames; ball: %d vertices\n", dravo.vertexCount,
         dravo.indexCount / 3, NODE_COUNT, rig.keyCount, ball.vertexCount);
  return true;
}
