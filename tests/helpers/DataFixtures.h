// Small data files for the loader and kelto-data tests, built with the
// game's own writers: flat ground cut into cells, models and animations.
#pragma once
#include <cstdint>
#include <vector>

#include "assets/Writer.h"

// A vertex with an upward normal and texture coordinates from its position.
VertexNormal MakeFixtureVertex(float x, float y, float z);
// A level square at height y over [x0, x1] x [z0, z1] as two triangles, wound
// so that the ground faces up (or down when facingDown).
void AddGroundSquare(LevelMeshSource* block, float x0, float z0, float x1, float z1, float y, bool facingDown = false);
// One layer of flat ground at height y over rows x columns cells from the
// origin, each cell cut into 10-unit squares that share their corners.
LevelSource MakeFlatLevel(int rows, int columns, float originX, float originZ, float y = 0.0f);
// The block of a cell in a one-layer level.
LevelMeshSource* GetCellBlock(LevelSource* level, int row, int column);

std::vector<uint8_t> GetLevelBytes(const LevelSource& level);
// A model of count vertices along x (as bytes), with the given indices.
std::vector<uint8_t> MakeModelBytes(int vertexCount, const std::vector<uint16_t>& indices);
std::vector<uint8_t> GetAnimationBytes(const AnimationSource& animation);
// Two nodes over two key frames, chained in the skin list, and two animations.
AnimationSource MakeSmallAnimation();
