// Cutting a level's triangles at the 50-unit cell borders, so that each piece
// lies in the one cell whose block holds it.
//
// Two triangles that share an edge must still share it after the cut, or the
// player falls through the seam. So every new corner is computed from the
// whole edge it lies on (never from a piece of it), with the edge's two ends
// taken in one fixed order, and its coordinate across the border is set to
// the border itself: both triangles then get bit for bit the same point.
// Points within a small tolerance of a border count as lying on it and are
// never cut off; a triangle lying flat in a border's plane (a wall standing on
// it) goes to the cell behind its face.
#pragma once
#include <vector>

#include "assets/Reader.h"

struct LevelGrid {
  float originX;
  float originZ;
  int columns;  // cells along x
  int rows;     // cells along z
};

// One piece of a cut triangle, wound as the triangle was.
struct CutPiece {
  int row;
  int column;
  VertexNormal corners[3];
};

// The world coordinate of border k along an axis that starts at origin.
float GetCellBorder(float origin, int k);

// True when the triangle (game winding) lies within one cell, which it names;
// such a triangle is its own only piece.
bool FindTriangleCell(const LevelGrid& grid, const VertexNormal triangle[3], int* row, int* column);
// Appends the pieces of one triangle (game winding) to pieces. Its corners
// must lie within the grid (up to the tolerance).
void CutLevelTriangle(const LevelGrid& grid, const VertexNormal triangle[3], std::vector<CutPiece>* pieces);
