// Small collision grids for the floor-test and shadow tests, built cell by cell.
#pragma once
#include <functional>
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

// A closed ground over the whole grid (the grid of cells, 50 units each, with
// its corner at originX, originZ): heights sampled every step units (which
// divides 50), each quad split into two triangles facing up, each triangle in
// the cell it lies in, so neighbouring triangles share their corners exactly.
void AddHeightfield(GridCells* cells, float originX, float originZ, float step,
                    const std::function<float(float x, float z)>& height);
// A closed box over [x0, x1] x [y0, y1] x [z0, z1], every face facing out,
// cut at the cell borders so that each piece lies in its own cell.
void AddBox(GridCells* cells, float originX, float originZ, float x0, float x1, float y0, float y1, float z0, float z1);
