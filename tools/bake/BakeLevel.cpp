// The test zone "TestZone": act 1, the large test level, is one heightfield
// over the whole grid plus floating stone platforms, cut into 50-unit cells
// and six texture layers; acts 2 (a ring trail and a spring course) and 3 (a
// tower of floating steps) are flat ground with stone boxes, and share act
// 1's textures and the sky dome drawn around them. Each act has its layout
// file; act 1's is the start the game lays out without one.
//
// The ground is a heightfield sampled every 10 units, so every cell holds
// exactly 5 x 5 of its quads and no triangle crosses a cell border; cells
// that meet share the very same corner heights, so the surface is closed.
// Features are defined by plain height rules (flat plaza, ramps, a mesa,
// slope lanes, hills, the rim) evaluated at the samples; cliffs fall out of
// neighbouring samples at different heights. Platforms are closed boxes cut
// at cell borders. Every face is clockwise seen from above (its outside).
//
// Layout (x east, z north; the player starts at the origin facing +z):
//   plaza      |x|,|z| <= 150 checkerboard, flat y = 0 out to 200: the start rings and spring
//   straight   x in [-30, 30], z 150..980: a flat dirt road north, for speed
//   hills      x < -300: rolling grass hills up to 28 high, a dirt path west at z in [-25, 25]
//   mesa       x in [450, 800], z in [-250, 150] at y = 60 with rock cliffs; a stone
//              ramp (17 deg) from x = 250 up to it along z in [-30, 30]; on it a 30 deg ramp
//              (x in [690, 760], z -30..-100) up to an upper tier at y = 100, z in [-250, -100]
//   lanes      four stone ramps side by side climbing north to a ridge at y = 60
//              (x in [220, 700], z in [750, 900]): 10, 19, 31 and 41 degrees; the ridge also
//              has a 22 deg grass ramp from the west (x 70..220)
//   sands      z < -250, |x| < 450: low dunes under floating stone platforms that climb
//              about 25 units a step (22, 45, 70, 95, 120), and a floating walkway at 30
//   dome       a round grass hill 80 high, 180 in radius, at (850, 450): up to 35 degrees
//   basin      a round hollow 40 deep, 220 in radius, at (720, -700)
//   moguls     bumps 12 high every 60 units over x in [-950, -550], z in [-950, -450]
//   sky deck   a stone platform at y = 110 over x in [-120, -40], z in [110, 170], reached
//              from the start spring at (-80, 50)
//   rim        the ground rises up to about 150 within 220 units of the level's edge
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "Bake.h"
#include "Geometry.h"
#include "Textures.h"
#include "assets/Writer.h"
#include "world/Object.h"
#include "world/Zone.h"

namespace {

const int CELLS = 48;           // cells along x and along z
const float CELL_SIZE = 50.0f;  // fixed by the game's grid
const float ORIGIN = -1200.0f;  // low corner of the grid in x and z
const int SUBDIVISIONS = 5;     // heightfield quads per cell side
const float STEP = CELL_SIZE / SUBDIVISIONS;
const int SAMPLES = CELLS * SUBDIVISIONS + 1;
const float HALF_EXTENT = -ORIGIN;

// Layers, one per level texture, in the slot order of Lev01..Lev06.
enum Layer { LAYER_GRASS, LAYER_CHECKER, LAYER_ROCK, LAYER_DIRT, LAYER_SAND, LAYER_STONE, LAYER_COUNT };

float SmoothStep(float edge0, float edge1, float value) {
  float t = (value - edge0) / (edge1 - edge0);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return t * t * (3.0f - 2.0f * t);
}

// A rectangle on the ground plane, bounds inclusive.
struct Rect {
  float x0, x1, z0, z1;
};

bool InRect(const Rect& r, float x, float z) { return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1; }

// Distance from a point to a rectangle (0 inside).
float RectDistance(const Rect& r, float x, float z) {
  float dx = std::fmax(std::fmax(r.x0 - x, x - r.x1), 0.0f);
  float dz = std::fmax(std::fmax(r.z0 - z, z - r.z1), 0.0f);
  return std::sqrt(dx * dx + dz * dz);
}

const Rect PLAZA = {-150, 150, -150, 150};
const Rect FLAT_START = {-200, 200, -200, 200};
const Rect STRAIGHT = {-30, 30, 150, 980};
const Rect EAST_PATH = {150, 250, -30, 30};
const Rect WEST_PATH = {-450, -150, -25, 25};
const Rect SOUTH_PATH = {-25, 25, -250, -150};
const Rect MESA = {450, 800, -250, 150};
const Rect MESA_RAMP = {250, 450, -30, 30};
const Rect TIER = {650, 800, -250, -100};
const Rect TIER_RAMP = {690, 760, -100, -30};
const Rect RIDGE = {220, 700, 750, 900};
const Rect RIDGE_RAMP = {70, 220, 770, 880};
const Rect SANDS = {-450, 450, -1000, -250};
const Rect MOGULS = {-950, -550, -950, -450};
const float DOME_X = 850, DOME_Z = 450, DOME_RADIUS = 180, DOME_HEIGHT = 80;
const float BASIN_X = 720, BASIN_Z = -700, BASIN_RADIUS = 220, BASIN_DEPTH = 40;

// The slope lanes: each climbs north from its foot to the ridge's edge at z = 750.
struct Lane {
  float x0, x1, length;
};
const Lane LANES[] = {{250, 310, 340}, {350, 410, 170}, {450, 510, 100}, {550, 610, 70}};
const float LANE_TOP = 750.0f;
const float RAISED = 60.0f;

bool InLane(float x, float z, float* height) {
  for (const Lane& lane : LANES) {
    float foot = LANE_TOP - lane.length;
    if (x >= lane.x0 && x <= lane.x1 && z >= foot && z <= LANE_TOP) {
      *height = RAISED * (z - foot) / lane.length;
      return true;
    }
  }
  return false;
}

// Ground before the raised features: flat at the start and along the roads,
// gentle swells elsewhere, rolling hills in the west, dunes in the south,
// and the rim.
float GroundHeight(float x, float z) {
  float away = SmoothStep(0.0f, 120.0f, RectDistance(FLAT_START, x, z));
  const Rect* flats[] = {&STRAIGHT, &EAST_PATH, &MESA_RAMP};
  for (const Rect* flat : flats) away *= SmoothStep(10.0f, 60.0f, RectDistance(*flat, x, z));

  float swell = 5.0f * std::sin(x / 95.0f + 1.3f) * std::cos(z / 120.0f) + 3.0f * std::sin((x - z) / 160.0f);
  float hillWeight = SmoothStep(-300.0f, -420.0f, x) * SmoothStep(-300.0f, -150.0f, z);
  const float TWO_PI = 6.2831853f;
  float hills = 14.0f * (std::sin(TWO_PI * x / 240.0f) * std::sin(TWO_PI * z / 200.0f) + 1.0f);
  float duneWeight = SmoothStep(-250.0f, -330.0f, z);
  float dunes = 3.0f * std::sin(x / 40.0f + z / 90.0f) + 2.0f * std::cos(z / 55.0f);
  float moguls = 0.0f;
  if (InRect(MOGULS, x, z)) {
    float fade = SmoothStep(
        0.0f, 60.0f, std::fmin(std::fmin(x - MOGULS.x0, MOGULS.x1 - x), std::fmin(z - MOGULS.z0, MOGULS.z1 - z)));
    moguls = fade * 6.0f * (std::sin(TWO_PI * x / 60.0f) * std::sin(TWO_PI * z / 60.0f) + 1.0f);
  }
  float height =
      away * (swell * (1.0f - hillWeight) * (1.0f - duneWeight) + hills * hillWeight + dunes * duneWeight + moguls);

  // A round hill and a round basin, both raised-cosine profiles.
  const float PI = 3.14159265f;
  float hill = std::hypot(x - DOME_X, z - DOME_Z);
  if (hill < DOME_RADIUS) height += DOME_HEIGHT * 0.5f * (1.0f + std::cos(PI * hill / DOME_RADIUS));
  float basin = std::hypot(x - BASIN_X, z - BASIN_Z);
  if (basin < BASIN_RADIUS) height -= BASIN_DEPTH * 0.5f * (1.0f + std::cos(PI * basin / BASIN_RADIUS));

  float edge = std::fmin(HALF_EXTENT - std::fabs(x), HALF_EXTENT - std::fabs(z));
  if (edge < 220.0f) {
    float t = (220.0f - edge) / 220.0f;
    height += 150.0f * t * t * (1.0f + 0.12f * std::sin(x / 97.0f) * std::cos(z / 83.0f));
  }
  return height;
}

// The level's height at a sample: raised features replace the ground.
float LevelHeight(float x, float z) {
  float lane;
  if (InLane(x, z, &lane)) return lane;
  if (InRect(TIER, x, z)) return 100.0f;
  if (InRect(TIER_RAMP, x, z)) return RAISED + 40.0f * (TIER_RAMP.z1 - z) / (TIER_RAMP.z1 - TIER_RAMP.z0);
  if (InRect(MESA, x, z)) return RAISED;
  if (InRect(MESA_RAMP, x, z)) return RAISED * (x - MESA_RAMP.x0) / (MESA_RAMP.x1 - MESA_RAMP.x0);
  if (InRect(RIDGE, x, z)) return RAISED;
  if (InRect(RIDGE_RAMP, x, z)) return RAISED * (x - RIDGE_RAMP.x0) / (RIDGE_RAMP.x1 - RIDGE_RAMP.x0);
  return GroundHeight(x, z);
}

// The texture of a ground quad from its centre and its steepness.
Layer GroundLayer(float x, float z, float height, float upness) {
  float lane;
  if (InLane(x, z, &lane) || InRect(MESA_RAMP, x, z) || InRect(TIER_RAMP, x, z) || InRect(TIER, x, z))
    return LAYER_STONE;
  if (upness < 0.82f) return LAYER_ROCK;  // steeper than about 35 degrees
  if (InRect(PLAZA, x, z)) return LAYER_CHECKER;
  const Rect* paths[] = {&STRAIGHT, &EAST_PATH, &WEST_PATH, &SOUTH_PATH};
  for (const Rect* path : paths)
    if (InRect(*path, x, z)) return LAYER_DIRT;
  // The sands' edge wanders, so it does not read as a ruled line.
  float wobble = 18.0f * std::sin(x / 45.0f) + 12.0f * std::cos(z / 37.0f);
  Rect sands = {SANDS.x0 - wobble, SANDS.x1 + wobble, SANDS.z0, SANDS.z1 + wobble};
  if (InRect(sands, x, z) && height < 20.0f) return LAYER_SAND;
  float edge = std::fmin(HALF_EXTENT - std::fabs(x), HALF_EXTENT - std::fabs(z));
  if (edge < 200.0f && height > 30.0f) return LAYER_ROCK;  // the rim turns to bare rock as it climbs
  return LAYER_GRASS;
}

// A floating box: its top is walkable, all six faces are closed.
struct Platform {
  Rect area;
  float top;
};
const float PLATFORM_DEPTH = 6.0f;
const Platform PLATFORMS[] = {
    {{-25, 25, -390, -340}, 22},  {{35, 85, -470, -420}, 45},   {{-25, 25, -550, -500}, 70},
    {{-85, -35, -630, -580}, 95}, {{-50, 50, -780, -680}, 120}, {{150, 350, -600, -560}, 30},
    {{-120, -40, 110, 170}, 110},
};

// The level under construction: one mesh per cell and layer, with a vertex
// table per block so corners shared inside a block are stored once.
struct LevelBuild {
  int cells;                 // cells along x and along z
  float origin;              // low corner of the grid in x and z
  std::vector<Mesh> blocks;  // (row * cells + column) * LAYER_COUNT + layer
  std::vector<std::map<std::vector<uint32_t>, uint16_t>> seen;
};

void StartLevel(LevelBuild* level, int cells, float origin) {
  level->cells = cells;
  level->origin = origin;
  level->blocks.assign((size_t)cells * cells * LAYER_COUNT, Mesh{});
  level->seen.assign(level->blocks.size(), {});
}

Mesh* BlockAt(LevelBuild* level, int row, int column, int layer) {
  return &level->blocks[((size_t)row * level->cells + (size_t)column) * LAYER_COUNT + (size_t)layer];
}

uint16_t AddSharedVertex(LevelBuild* level, int row, int column, int layer, const VertexNormal& v) {
  size_t block = ((size_t)row * level->cells + (size_t)column) * LAYER_COUNT + (size_t)layer;
  std::vector<uint32_t> key(8);
  std::memcpy(key.data(), &v, sizeof v);
  auto found = level->seen[block].find(key);
  if (found != level->seen[block].end()) return found->second;
  uint16_t index = AddVertex(&level->blocks[block], v);
  level->seen[block][key] = index;
  return index;
}

// Adds a triangle to the block of the cell holding point inside, which must
// lie within the triangle's cell.
void AddLevelTriangle(LevelBuild* level, int layer, Vec3 inside, const VertexNormal& a, const VertexNormal& b,
                      const VertexNormal& c) {
  int column = (int)std::floor((inside.x - level->origin) / CELL_SIZE);
  int row = (int)std::floor((inside.z - level->origin) / CELL_SIZE);
  uint16_t ia = AddSharedVertex(level, row, column, layer, a);
  uint16_t ib = AddSharedVertex(level, row, column, layer, b);
  uint16_t ic = AddSharedVertex(level, row, column, layer, c);
  AddTriangle(BlockAt(level, row, column, layer), ia, ib, ic);
}

// Texture coordinates: the textures repeat every cell on the ground; walls
// take theirs from the height and the horizontal axis they run along.
void PlanarUv(Vec3 p, Vec3 faceNormal, float* u, float* v) {
  if (std::fabs(faceNormal.y) >= 0.5f) {
    *u = p.x / CELL_SIZE;
    *v = p.z / CELL_SIZE;
  } else if (std::fabs(faceNormal.x) > std::fabs(faceNormal.z)) {
    *u = p.z / CELL_SIZE;
    *v = -p.y / CELL_SIZE;
  } else {
    *u = p.x / CELL_SIZE;
    *v = -p.y / CELL_SIZE;
  }
}

void BuildGround(LevelBuild* level) {
  std::vector<float> heights((size_t)SAMPLES * SAMPLES);
  auto sampleX = [](int i) { return ORIGIN + STEP * (float)i; };
  for (int j = 0; j < SAMPLES; j++)
    for (int i = 0; i < SAMPLES; i++) heights[(size_t)j * SAMPLES + i] = LevelHeight(sampleX(i), sampleX(j));
  auto point = [&](int i, int j) { return Vec3{sampleX(i), heights[(size_t)j * SAMPLES + i], sampleX(j)}; };

  // Each quad (i, j) is split along its (i, j)-(i+1, j+1) diagonal into two
  // triangles, both clockwise from above: (00, 01, 11) and (00, 11, 10).
  const int QUADS = SAMPLES - 1;
  auto corners = [&](int i, int j, int t, Vec3 out[3], int ci[3], int cj[3]) {
    static const int OFFSETS[2][3][2] = {{{0, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 1}, {1, 0}}};
    for (int k = 0; k < 3; k++) {
      ci[k] = i + OFFSETS[t][k][0];
      cj[k] = j + OFFSETS[t][k][1];
      out[k] = point(ci[k], cj[k]);
    }
  };
  std::vector<Vec3> faceNormals((size_t)QUADS * QUADS * 2);
  std::vector<float> faceAreas((size_t)QUADS * QUADS * 2);
  for (int j = 0; j < QUADS; j++) {
    for (int i = 0; i < QUADS; i++) {
      for (int t = 0; t < 2; t++) {
        Vec3 p[3];
        int ci[3], cj[3];
        corners(i, j, t, p, ci, cj);
        Vec3 cross = CrossVec(SubVec(p[1], p[0]), SubVec(p[2], p[0]));
        size_t f = ((size_t)j * QUADS + i) * 2 + t;
        faceNormals[f] = NormaliseVec(cross);
        faceAreas[f] = std::sqrt(DotVec(cross, cross));
      }
    }
  }

  // A vertex normal averages the faces round the corner that bend less than
  // 30 degrees from this face, so hills shade smoothly and cliffs keep edges.
  const float CREASE = 0.866f;
  auto vertexNormal = [&](int vi, int vj, Vec3 own) {
    Vec3 sum = {0, 0, 0};
    for (int j = vj - 1; j <= vj; j++) {
      for (int i = vi - 1; i <= vi; i++) {
        if (i < 0 || j < 0 || i >= QUADS || j >= QUADS) continue;
        for (int t = 0; t < 2; t++) {
          Vec3 p[3];
          int ci[3], cj[3];
          corners(i, j, t, p, ci, cj);
          bool touches = false;
          for (int k = 0; k < 3; k++) touches |= ci[k] == vi && cj[k] == vj;
          size_t f = ((size_t)j * QUADS + i) * 2 + t;
          if (touches && DotVec(faceNormals[f], own) >= CREASE)
            sum = AddVec(sum, ScaleVec(faceNormals[f], faceAreas[f]));
        }
      }
    }
    return NormaliseVec(sum);
  };

  for (int j = 0; j < QUADS; j++) {
    for (int i = 0; i < QUADS; i++) {
      Vec3 centre = {sampleX(i) + STEP * 0.5f, 0.0f, sampleX(j) + STEP * 0.5f};
      size_t f0 = ((size_t)j * QUADS + i) * 2;
      float upness = std::fmin(faceNormals[f0].y, faceNormals[f0 + 1].y);
      float height = 0.25f * (point(i, j).y + point(i + 1, j).y + point(i, j + 1).y + point(i + 1, j + 1).y);
      int layer = GroundLayer(centre.x, centre.z, height, upness);
      for (int t = 0; t < 2; t++) {
        Vec3 p[3];
        int ci[3], cj[3];
        corners(i, j, t, p, ci, cj);
        Vec3 own = faceNormals[f0 + t];
        VertexNormal v[3];
        for (int k = 0; k < 3; k++) {
          float u, w;
          PlanarUv(p[k], own, &u, &w);
          v[k] = MakeVertex(p[k], vertexNormal(ci[k], cj[k], own), u, w);
        }
        AddLevelTriangle(level, layer, centre, v[0], v[1], v[2]);
      }
    }
  }
}

// Cuts a flat face of a platform at the cell borders it crosses and adds the
// pieces. The face spans a to b along one axis and c to d along another.
// axisU/axisV name the axes (0 x, 1 y, 2 z) the two spans run along.
void AddFlatPiece(LevelBuild* level, Vec3 corner, int axisU, float spanU, int axisV, float spanV, Vec3 normal,
                  Vec3 inward) {
  auto component = [](Vec3* v, int axis) -> float* { return axis == 0 ? &v->x : (axis == 1 ? &v->y : &v->z); };
  // Borders are cut only along x and z.
  std::vector<float> cutsU = {0.0f}, cutsV = {0.0f};
  auto addCuts = [&](std::vector<float>* cuts, int axis, float start, float span) {
    if (axis != 1) {
      float first = std::floor((start - level->origin) / CELL_SIZE) * CELL_SIZE + level->origin + CELL_SIZE;
      for (float border = first; border < start + span - 1e-3f; border += CELL_SIZE)
        if (border > start + 1e-3f) cuts->push_back(border - start);
    }
    cuts->push_back(span);
  };
  addCuts(&cutsU, axisU, *component(&corner, axisU), spanU);
  addCuts(&cutsV, axisV, *component(&corner, axisV), spanV);
  for (size_t a = 0; a + 1 < cutsU.size(); a++) {
    for (size_t b = 0; b + 1 < cutsV.size(); b++) {
      Vec3 q[4];
      float offsets[4][2] = {
          {cutsU[a], cutsV[b]}, {cutsU[a + 1], cutsV[b]}, {cutsU[a + 1], cutsV[b + 1]}, {cutsU[a], cutsV[b + 1]}};
      for (int k = 0; k < 4; k++) {
        q[k] = corner;
        *component(&q[k], axisU) += offsets[k][0];
        *component(&q[k], axisV) += offsets[k][1];
      }
      VertexNormal v[4];
      for (int k = 0; k < 4; k++) {
        float u, w;
        PlanarUv(q[k], normal, &u, &w);
        v[k] = MakeVertex(q[k], normal, u, w);
      }
      // A point just inside the box from the piece's middle picks its cell,
      // so a wall standing on a border goes with the box's own cell.
      Vec3 middle = ScaleVec(AddVec(q[0], q[2]), 0.5f);
      Vec3 inside = AddVec(middle, ScaleVec(inward, 0.01f));
      Vec3 n = CrossVec(SubVec(q[1], q[0]), SubVec(q[2], q[0]));
      if (DotVec(n, normal) >= 0.0f) {
        AddLevelTriangle(level, LAYER_STONE, inside, v[0], v[1], v[2]);
        AddLevelTriangle(level, LAYER_STONE, inside, v[0], v[2], v[3]);
      } else {
        AddLevelTriangle(level, LAYER_STONE, inside, v[0], v[2], v[1]);
        AddLevelTriangle(level, LAYER_STONE, inside, v[0], v[3], v[2]);
      }
    }
  }
}

// A closed box of stone whose top is the platform's.
void AddPlatformBox(LevelBuild* level, const Platform& p) {
  {
    const Rect& r = p.area;
    float bottom = p.top - PLATFORM_DEPTH;
    float w = r.x1 - r.x0, d = r.z1 - r.z0;
    AddFlatPiece(level, {r.x0, p.top, r.z0}, 0, w, 2, d, {0, 1, 0}, {0, -1, 0});
    AddFlatPiece(level, {r.x0, bottom, r.z0}, 0, w, 2, d, {0, -1, 0}, {0, 1, 0});
    AddFlatPiece(level, {r.x0, bottom, r.z0}, 0, w, 1, PLATFORM_DEPTH, {0, 0, -1}, {0, 0, 1});
    AddFlatPiece(level, {r.x0, bottom, r.z1}, 0, w, 1, PLATFORM_DEPTH, {0, 0, 1}, {0, 0, -1});
    AddFlatPiece(level, {r.x0, bottom, r.z0}, 2, d, 1, PLATFORM_DEPTH, {-1, 0, 0}, {1, 0, 0});
    AddFlatPiece(level, {r.x1, bottom, r.z0}, 2, d, 1, PLATFORM_DEPTH, {1, 0, 0}, {-1, 0, 0});
  }
}

void BuildPlatforms(LevelBuild* level) {
  for (const Platform& p : PLATFORMS) AddPlatformBox(level, p);
}

// Hands the blocks to the level writer: header, layer textures, then one
// block per layer of each cell.
bool WriteLevel(const std::string& path, LevelBuild* level) {
  LevelSource source;
  source.layerCount = LAYER_COUNT;
  source.columns = (uint16_t)level->cells;
  source.rows = (uint16_t)level->cells;
  source.originX = level->origin;
  source.originZ = level->origin;
  for (int layer = 0; layer < LAYER_COUNT; layer++) source.layerTexture[layer] = (uint8_t)layer;
  source.blocks.resize(level->blocks.size());
  for (size_t i = 0; i < level->blocks.size(); i++) {
    Mesh& block = level->blocks[i];
    if (block.vertices.size() > 65535 || block.indices.size() > 65535) return false;
    source.blocks[i].vertices.swap(block.vertices);
    source.blocks[i].indices.swap(block.indices);
  }
  return MakeParentDirs(path) && WriteLevelModelFile(&source, path.c_str());
}

bool WritePicture(const std::string& path, const Picture& picture) {
  return WritePng(path, picture.width, picture.height, picture.rgba.data());
}

// ---- Acts 2 and 3: flat ground with courses of their own ----

// Flat ground at height 0 over the whole grid, in quads of STEP like act 1's
// heightfield (so the distance fade is as smooth); layerAt picks each quad's texture.
void BuildFlatGround(LevelBuild* level, int (*layerAt)(float x, float z)) {
  const int quads = level->cells * SUBDIVISIONS;
  const Vec3 up = {0, 1, 0};
  for (int j = 0; j < quads; j++) {
    for (int i = 0; i < quads; i++) {
      float x0 = level->origin + STEP * (float)i, z0 = level->origin + STEP * (float)j;
      float x1 = x0 + STEP, z1 = z0 + STEP;
      Vec3 centre = {x0 + STEP * 0.5f, 0, z0 + STEP * 0.5f};
      Vec3 p[4] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
      VertexNormal v[4];
      for (int k = 0; k < 4; k++) {
        float u, w;
        PlanarUv(p[k], up, &u, &w);
        v[k] = MakeVertex(p[k], up, u, w);
      }
      int layer = layerAt(centre.x, centre.z);
      // Clockwise from above, split along the same diagonal as act 1's ground.
      AddLevelTriangle(level, layer, centre, v[0], v[1], v[2]);
      AddLevelTriangle(level, layer, centre, v[0], v[2], v[3]);
    }
  }
}

// Act 2: a trail of rings winding north from the start over dirt, then a
// course of springs that throw the player from one platform to the next.
const int TRAIL_CELLS = 20;
const float TRAIL_ORIGIN = -500.0f;
const float TRAIL_START_Z = -460.0f;

float TrailX(float z) { return 60.0f * std::sin((z - TRAIL_START_Z) / 80.0f); }

int TrailLayer(float x, float z) {
  if (std::fabs(x) < 60 && z < -400) return LAYER_CHECKER;
  if (z > -440 && z < 120 && std::fabs(x - TrailX(z)) < 14) return LAYER_DIRT;
  if (x > 120 && x < 180 && z > -240 && z < 40) return LAYER_SAND;
  return LAYER_GRASS;
}

const Platform SPRING_PLATFORMS[] = {
    {{-40, 40, 200, 260}, 40},
    {{-40, 40, 290, 350}, 90},
    {{-80, 80, 380, 460}, 150},
};

// Act 3: a spiral of floating stone steps, each 10 above the last, round a
// point north of the start, ending at a summit platform above the middle.
const int TOWER_CELLS = 12;
const float TOWER_ORIGIN = -300.0f;
const float TOWER_X = 0, TOWER_Z = 60, TOWER_RADIUS = 70;
const int TOWER_STEPS = 24;
const float STEP_RISE = 10.0f, FIRST_STEP = 8.0f, STEP_HALF = 12.0f;
const Platform SUMMIT = {{-20, 20, 40, 80}, FIRST_STEP + STEP_RISE* TOWER_STEPS + 2};

int TowerLayer(float x, float z) {
  if (std::fabs(x) < 50 && z > -200 && z < -100) return LAYER_CHECKER;
  return LAYER_SAND;
}

Platform TowerStep(int i) {
  // A twelfth of a turn a step, starting on the side that faces the start.
  float a = 0.5235988f * (float)i;
  float x = TOWER_X + TOWER_RADIUS * std::sin(a), z = TOWER_Z - TOWER_RADIUS * std::cos(a);
  return {{x - STEP_HALF, x + STEP_HALF, z - STEP_HALF, z + STEP_HALF}, FIRST_STEP + STEP_RISE * (float)i};
}

void AddLayoutObject(LevelLayout* layout, uint8_t kind, float x, float y, float z) {
  if (layout->objectCount < LAYOUT_OBJECT_LIMIT) layout->objects[layout->objectCount++] = {kind, x, y, z};
}

void StartLayout(LevelLayout* layout, float x, float y, float z) {
  SetBuiltInLayout(layout);
  layout->objectCount = 0;
  layout->startX = x;
  layout->startY = y;
  layout->startZ = z;
}

bool BakeTrailAct(const std::string& zone) {
  LevelBuild level;
  StartLevel(&level, TRAIL_CELLS, TRAIL_ORIGIN);
  BuildFlatGround(&level, TrailLayer);
  for (const Platform& p : SPRING_PLATFORMS) AddPlatformBox(&level, p);
  if (!WriteLevel(zone + "Act2.lmf", &level)) return false;

  LevelLayout* layout = new LevelLayout();
  StartLayout(layout, 0, 0, TRAIL_START_Z);
  for (float z = -420; z <= 100; z += 16) AddLayoutObject(layout, OBJECT_RING, TrailX(z), 5, z);
  // Springs on the sands with a column of rings above each.
  for (float z = -200; z <= 0; z += 100) {
    AddLayoutObject(layout, OBJECT_SPRING, 150, 1.5f, z);
    for (float y = 30; y <= 120; y += 30) AddLayoutObject(layout, OBJECT_RING, 150, y, z);
  }
  // The course: a spring before each platform throws the player up to it.
  AddLayoutObject(layout, OBJECT_SPRING, 0, 1.5f, 170);
  AddLayoutObject(layout, OBJECT_SPRING, 0, SPRING_PLATFORMS[0].top + 1.5f, 250);
  AddLayoutObject(layout, OBJECT_SPRING, 0, SPRING_PLATFORMS[1].top + 1.5f, 340);
  for (const Platform& p : SPRING_PLATFORMS)
    for (float x = -20; x <= 20; x += 20) AddLayoutObject(layout, OBJECT_RING, x, p.top + 6, p.area.z0 + 15);
  bool written = WriteLevelLayoutFile(layout, (zone + "Act2.ini").c_str());
  delete layout;
  return written;
}

bool BakeTowerAct(const std::string& zone) {
  LevelBuild level;
  StartLevel(&level, TOWER_CELLS, TOWER_ORIGIN);
  BuildFlatGround(&level, TowerLayer);
  for (int i = 0; i < TOWER_STEPS; i++) AddPlatformBox(&level, TowerStep(i));
  AddPlatformBox(&level, SUMMIT);
  if (!WriteLevel(zone + "Act3.lmf", &level)) return false;

  LevelLayout* layout = new LevelLayout();
  StartLayout(layout, 0, 0, -150);
  for (int i = 0; i < TOWER_STEPS; i++) {
    Platform step = TowerStep(i);
    AddLayoutObject(layout, OBJECT_RING, 0.5f * (step.area.x0 + step.area.x1), step.top + 6,
                    0.5f * (step.area.z0 + step.area.z1));
  }
  // A spring on the summit throws the player high over the whole tower.
  AddLayoutObject(layout, OBJECT_SPRING, TOWER_X, SUMMIT.top + 1.5f, TOWER_Z);
  // A ring trail from the start to the first step.
  for (float z = -120; z <= -30; z += 15) AddLayoutObject(layout, OBJECT_RING, 0, 5, z);
  bool written = WriteLevelLayoutFile(layout, (zone + "Act3.ini").c_str());
  delete layout;
  return written;
}

bool BakeStartLayout(const std::string& zone) {
  // Act 1 starts exactly as the game does without a layout.
  LevelLayout* layout = new LevelLayout();
  SetBuiltInLayout(layout);
  bool written = WriteLevelLayoutFile(layout, (zone + "Act1.ini").c_str());
  delete layout;
  return written;
}

}  // namespace

bool BakeLevel(const std::string& out) {
  std::string zone = out + "/Data/Levels/TestZone/";
  LevelBuild level;
  StartLevel(&level, CELLS, ORIGIN);
  BuildGround(&level);
  BuildPlatforms(&level);
  if (!WriteLevel(zone + "Act1.lmf", &level)) return false;
  level = LevelBuild{};
  if (!BakeStartLayout(zone) || !BakeTrailAct(zone) || !BakeTowerAct(zone)) return false;

  Picture (*textures[LAYER_COUNT])() = {MakeGrassTexture, MakeCheckerTexture, MakeRockTexture,
                                        MakeDirtTexture,  MakeSandTexture,    MakeStoneTexture};
  for (int layer = 0; layer < LAYER_COUNT; layer++) {
    std::string name = zone + "Lev0" + std::to_string(layer + 1) + ".png";
    if (!WritePicture(name, textures[layer]())) return false;
  }

  // The sky: drawn around the eye with depth testing off, so its size only
  // has to stay inside the far plane (1000).
  Mesh sky;
  AppendInsideSphere(&sky, 400.0f, 32, 16);
  return WriteMeshModel(zone + "BG.tmf", sky) && WritePicture(zone + "BG.png", MakeSkyTexture());
}
