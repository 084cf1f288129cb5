/*
 * Builds small levels, models and animations in memory and serialises them with the Write
 * functions, so tests can load them as file contents. MakeFlatLevel fills one block per cell with
 * ground squares, and GetLevelBytes turns the result into bytes. Models and animations take the
 * same path through MakeModelBytes and GetAnimationBytes.
 */
#include "DataFixtures.h"

VertexNormal MakeFixtureVertex(float x, float y, float z) {
  // The normal points up even for squares that face down. Texture coordinates advance 0.1 per
  // unit, so a 10-unit square spans 1.0.
  return VertexNormal{x, y, z, 0.0f, 1.0f, 0.0f, x * 0.1f, z * 0.1f};
}

void AddGroundSquare(LevelMeshSource* block, float x0, float z0, float x1, float z1, float y, bool facingDown) {
  // Indices count from the block's existing vertices: a second square has base 4 and adds 4, 5, 6,
  // 6, 5, 7. They are 16-bit, so a block must stay within 65536 vertices.
  uint16_t base = static_cast<uint16_t>(block->vertices.size());
  block->vertices.push_back(MakeFixtureVertex(x0, y, z0));
  block->vertices.push_back(MakeFixtureVertex(x0, y, z1));
  block->vertices.push_back(MakeFixtureVertex(x1, y, z0));
  block->vertices.push_back(MakeFixtureVertex(x1, y, z1));
  // (B - A) x (C - A) of A (x0, z0), B (x0, z1), C (x1, z0) points up.
  const uint16_t up[6] = {0, 1, 2, 2, 1, 3};
  const uint16_t down[6] = {0, 2, 1, 2, 3, 1};
  for (uint16_t corner : facingDown ? down : up) block->indices.push_back(static_cast<uint16_t>(base + corner));
}

LevelSource MakeFlatLevel(int rows, int columns, float originX, float originZ, float y) {
  LevelSource level;
  level.layerCount = 1;
  level.rows = static_cast<uint16_t>(rows);
  level.columns = static_cast<uint16_t>(columns);
  level.originX = originX;
  level.originZ = originZ;
  level.blocks.resize(size_t(rows) * columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      LevelMeshSource* block = GetCellBlock(&level, r, c);
      // Five by five squares of 10 units fill the 50-unit cell, giving 100 vertices and 150
      // indices per block.
      for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
          float x = originX + 50.0f * c + 10.0f * i, z = originZ + 50.0f * r + 10.0f * j;
          AddGroundSquare(block, x, z, x + 10.0f, z + 10.0f, y);
        }
      }
    }
  }
  return level;
}

LevelMeshSource* GetCellBlock(LevelSource* level, int row, int column) {
  // Points into level->blocks, so resizing that vector invalidates it.
  return &level->blocks[GetLevelBlockIndex(level, row, column, 0)];
}

std::vector<uint8_t> GetLevelBytes(const LevelSource& level) {
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, &level);
  return bytes;
}

std::vector<uint8_t> MakeModelBytes(int vertexCount, const std::vector<uint16_t>& indices) {
  std::vector<VertexNormal> vertices;
  // z alternates between 0 and 1, so three consecutive vertices never lie on one line.
  for (int i = 0; i < vertexCount; ++i) vertices.push_back(MakeFixtureVertex(float(i), 0.0f, float(i % 2)));
  std::vector<uint16_t> list = indices;
  // The model only points at vertices and list, so both must live until WriteModel returns.
  // Indices are not checked against vertexCount.
  TMF model{vertices.data(), static_cast<uint16_t>(vertexCount), list.data(), static_cast<uint16_t>(list.size())};
  std::vector<uint8_t> bytes;
  WriteModel(&bytes, &model);
  return bytes;
}

std::vector<uint8_t> GetAnimationBytes(const AnimationSource& animation) {
  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, &animation);
  return bytes;
}

AnimationSource MakeSmallAnimation() {
  AnimationSource a;
  a.keyFrameCount = 2;
  AnimationNodeSource body{"Body", {0.0f, 1.0f, 0.0f}, {0, 1}, {0, 0, 0, 10, 0, 0}};
  AnimationNodeSource arm{"Arm", {1.0f, 1.0f, 0.0f}, {2}, {0, 0, 0, 0, 30, 0}};
  a.nodes = {body, arm};
  a.skinList = {SKIN_SINGLE_MODE, 0, SKIN_CHAIN_MODE, 1, 0, SKIN_SINGLE_MODE};
  a.animations = {AnimationEntrySource{"Stand", 24, 0, {0, 1}}, AnimationEntrySource{"Wave", 48, 1, {1, 0, 1}}};
  return a;
}
