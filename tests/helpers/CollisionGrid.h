// Small collision grids for the floor-test and shadow tests, built cell by cell.
#pragma once
#include <vector>

struct GridTriangle {
  float v[9];
};

// cells[row][column] lists the triangles of that cell.
using GridCells = std::vector<std::vector<std::vector<GridTriangle>>>;

GridCells EmptyGridCells(int rows, int columns);
// A level square at height y over [x0, x1] x [z0, z1], wound so its computed
// normal points up; flipped, it points down.
void AddFlatSquare(std::vector<GridTriangle>* cell, float x0, float z0, float x1, float z1, float y,
                   bool flipped = false);
// Replaces LevelModel's grid and LCollision with rows x columns cells at the
// origin; release with ReleaseLevelModel(&LevelModel).
void BuildCollisionGrid(int rows, int columns, float originX, float originZ, const GridCells& cells);
