#include "CollisionGrid.h"

#include <utility>

#include "coldet/ColDet.h"
#include "world/Level.h"

GridCells EmptyGridCells(int rows, int columns) {
  return GridCells(rows, std::vector<std::vector<GridTriangle>>(columns));
}

void AddFlatSquare(std::vector<GridTriangle>* cell, float x0, float z0, float x1, float z1, float y,
                   bool flipped) {
  GridTriangle a = {{x0, y, z0, x0, y, z1, x1, y, z0}};
  GridTriangle b = {{x1, y, z0, x0, y, z1, x1, y, z1}};
  if (flipped) {
    for (int i = 0; i < 3; ++i) {
      std::swap(a.v[3 + i], a.v[6 + i]);
      std::swap(b.v[3 + i], b.v[6 + i]);
    }
  }
  cell->push_back(a);
  cell->push_back(b);
}

void BuildCollisionGrid(int rows, int columns, float originX, float originZ, const GridCells& cells) {
  ReleaseLevelModel(&LevelModel);
  LevelModel.rows = (uint16_t)rows;
  LevelModel.columns = (uint16_t)columns;
  LevelModel.originX = originX;
  LevelModel.originZ = originZ;
  LCollision = new CollisionModel3D**[rows];
  for (int r = 0; r < rows; ++r) {
    LCollision[r] = new CollisionModel3D*[columns];
    for (int c = 0; c < columns; ++c) {
      CollisionModel3D* model = newCollisionModel3D(false);
      if (r < (int)cells.size() && c < (int)cells[r].size())
        for (const GridTriangle& t : cells[r][c]) model->addTriangle(t.v, t.v + 3, t.v + 6);
      model->finalize();
      LCollision[r][c] = model;
    }
  }
}
