// The .lmf level loader: per-cell, per-layer mesh blocks with baked
// brightness, and one collision model per cell.
//
// The file is checked whole before anything is allocated: a first pass walks
// every block through the cursor, checking each count against the bytes that
// remain and each index against its block's vertex count. Only a file that
// passes is built, so a refused file leaves the level exactly as empty as a
// missing one, and the grid's users never meet a half-built level.
#include <cmath>
#include <cstring>

#include "assets/Reader.h"

CollisionModel3D*** LCollision = nullptr;

namespace {

// The fixed header at the start of every .lmf file.
struct LevelHeader {
  uint8_t layerCount;
  uint16_t columns;
  uint16_t rows;
  float originX;
  float originZ;
  uint8_t spare;
  uint8_t layerTexture[LEVEL_LAYER_LIMIT];
};

const size_t kFileVertexSize = 32;

bool ReadLevelHeader(ByteCursor* cursor, LevelHeader* header) {
  std::memset(header, 0, sizeof *header);
  ReadU8(cursor, &header->layerCount);
  ReadU16(cursor, &header->columns);
  ReadU16(cursor, &header->rows);
  ReadFloat(cursor, &header->originX);
  ReadFloat(cursor, &header->originZ);
  ReadU8(cursor, &header->spare);
  if (cursor->failed || header->layerCount > LEVEL_LAYER_LIMIT) return false;
  if (size_t(header->columns) * header->rows > LEVEL_CELL_LIMIT) return false;
  for (int l = 0; l < header->layerCount; ++l) {
    if (!ReadU8(cursor, &header->layerTexture[l]) || header->layerTexture[l] >= LEVEL_LAYER_LIMIT) return false;
  }
  return true;
}

// Walks one mesh block without keeping it; false when it is malformed.
bool CheckMeshBlock(ByteCursor* cursor) {
  uint16_t vertexCount, indexCount;
  if (!ReadU16(cursor, &vertexCount) || !SkipBytes(cursor, vertexCount * kFileVertexSize)) return false;
  if (!ReadU16(cursor, &indexCount) || indexCount % 3 != 0) return false;
  if (!CheckCursorRemaining(cursor, size_t(indexCount) * 2)) return false;
  for (int i = 0; i < indexCount; ++i) {
    uint16_t index;
    ReadU16(cursor, &index);
    if (index >= vertexCount) return false;
  }
  return true;
}

// The vertex colour's grey from its brightness: the low 8 bits of shade x 255,
// truncated. A brightness no int can hold (a corrupt normal) gives 0 instead
// of an undefined conversion.
uint32_t BakeGrey(float shade) {
  float scaled = shade * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF;
}

// Reads one checked mesh block into mesh, baking brightness from the normals,
// and adds its triangles to the cell's collision model.
void ReadMeshBlock(ByteCursor* cursor, LCellMesh* mesh, CollisionModel3D* collision) {
  ReadU16(cursor, &mesh->vertexCount);
  mesh->vertices = new VertexColour[mesh->vertexCount + 1]();
  mesh->shade = new float[mesh->vertexCount];
  for (int i = 0; i < mesh->vertexCount; ++i) {
    VertexColour& v = mesh->vertices[i];
    float nx, ny, nz;
    ReadFloat(cursor, &v.x);
    ReadFloat(cursor, &v.y);
    ReadFloat(cursor, &v.z);
    ReadFloat(cursor, &nx);
    ReadFloat(cursor, &ny);
    ReadFloat(cursor, &nz);
    ReadFloat(cursor, &v.u);
    ReadFloat(cursor, &v.v);
    // A fixed light from straight above: up 1.0, sideways 0.625, down 0.25.
    float shade = (ny + 1.0f) * 0.375f + 0.25f;
    v.colour = 0xFF000000u + BakeGrey(shade) * 0x10101u;
    mesh->shade[i] = shade;
  }
  ReadU16(cursor, &mesh->indexCount);
  mesh->indices = new uint16_t[mesh->indexCount];
  for (int i = 0; i < mesh->indexCount; ++i) ReadU16(cursor, &mesh->indices[i]);
  for (int j = 0; j + 2 < mesh->indexCount; j += 3) {
    collision->addTriangle(&mesh->vertices[mesh->indices[j]].x, &mesh->vertices[mesh->indices[j + 1]].x,
                           &mesh->vertices[mesh->indices[j + 2]].x);
  }
}

void FreeCellMesh(LCellMesh* mesh) {
  delete[] mesh->vertices;
  delete[] mesh->shade;
  delete[] mesh->indices;
}

}  // namespace

bool ReadLevelModel(LMF* level, const uint8_t* data, size_t length) {
  // The grid always matches the level last read, so a refused file leaves no
  // grid behind for the empty level either.
  std::memset(level, 0, sizeof *level);
  LCollision = nullptr;
  ByteCursor cursor;
  InitCursor(&cursor, data, length);
  LevelHeader header;
  if (!ReadLevelHeader(&cursor, &header)) return false;
  const size_t blocksStart = cursor.position;
  const int cellCount = header.rows * header.columns;
  // Every block is at least 4 bytes, which bounds the walk below by the file.
  if (!CheckCursorRemaining(&cursor, size_t(cellCount) * header.layerCount * 4)) return false;
  for (int b = 0; b < cellCount * header.layerCount; ++b) {
    if (!CheckMeshBlock(&cursor)) return false;
  }

  level->layerCount = header.layerCount;
  level->spare = header.spare;
  std::memcpy(level->layerTexture, header.layerTexture, sizeof level->layerTexture);
  level->columns = header.columns;
  level->rows = header.rows;
  level->originX = header.originX;
  level->originZ = header.originZ;

  LCollision = new CollisionModel3D**[header.rows];
  for (int r = 0; r < header.rows; ++r) LCollision[r] = new CollisionModel3D*[header.columns]();
  level->cells = new LCellMesh**[header.layerCount];
  for (int l = 0; l < header.layerCount; ++l) {
    level->cells[l] = new LCellMesh*[header.rows];
    for (int r = 0; r < header.rows; ++r) level->cells[l][r] = new LCellMesh[header.columns]();
  }

  // Blocks lie row by row, column by column, layer by layer; every layer of a
  // cell goes into that cell's one collision model.
  cursor.position = blocksStart;
  for (int r = 0; r < header.rows; ++r) {
    for (int c = 0; c < header.columns; ++c) {
      CollisionModel3D* collision = newCollisionModel3D(false);
      LCollision[r][c] = collision;
      for (int l = 0; l < header.layerCount; ++l) ReadMeshBlock(&cursor, &level->cells[l][r][c], collision);
      collision->finalize();
    }
  }
  return true;
}

void LoadLevelModel(LMF* level, const char* path) {
  std::memset(level, 0, sizeof *level);
  LCollision = nullptr;
  FileInfo file;
  LoadFile(&file, path);
  if (file.data) ReadLevelModel(level, file.data, static_cast<size_t>(file.length));
  delete[] file.data;
}

void ReleaseLevelModel(LMF* level) {
  for (int l = 0; level->cells && l < level->layerCount; ++l) {
    for (int r = 0; r < level->rows; ++r) {
      for (int c = 0; c < level->columns; ++c) FreeCellMesh(&level->cells[l][r][c]);
      delete[] level->cells[l][r];
    }
    delete[] level->cells[l];
  }
  delete[] level->cells;
  if (LCollision) {
    for (int r = 0; r < level->rows; ++r) {
      for (int c = 0; c < level->columns; ++c) delete LCollision[r][c];
      delete[] LCollision[r];
    }
    delete[] LCollision;
    LCollision = nullptr;
  }
  std::memset(level, 0, sizeof *level);
}
