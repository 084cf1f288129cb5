// The .lmf level loader: per-cell, per-layer mesh blocks with baked
// brightness, and one collision model per cell.
//
// The file is checked whole before anything is allocated: a first pass walks
// every block through the cursor, checking each count against the bytes that
// remain and each index against its block's vertex count. Only a file that
// passes is built, so a refused file leaves the level exactly as empty as a
// missing one, and the grid's users never meet a half-built level.
#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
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

// The whole level lives in one block of memory: the cells table, its row
// tables, the cell records, and every mesh block's vertices (with room for
// one more), brightness values and indices, one after the other. Filling a
// fresh level touched thousands of new pages one fault at a time, which took
// most of the level's loading time; one large block can be asked for in huge
// pages instead, and is one allocation rather than tens of thousands.
struct LevelStorage {
  uint8_t* next;  // where the next piece goes
};

// Bytes of a piece, rounded up so that every piece starts 8-byte aligned.
size_t RoundPiece(size_t bytes) { return (bytes + 7) & ~size_t(7); }

void* TakePiece(LevelStorage* storage, size_t bytes) {
  void* piece = storage->next;
  storage->next += RoundPiece(bytes);
  return piece;
}

size_t MeasureBlockStorage(uint16_t vertexCount, uint16_t indexCount) {
  return RoundPiece(sizeof(VertexColour) * (vertexCount + 1)) + RoundPiece(sizeof(float) * vertexCount) +
         RoundPiece(sizeof(uint16_t) * indexCount);
}

const size_t kHugePage = 2 << 20;

// A block of bytes for a level; large ones in whole huge pages where the
// system offers them (it may not; the block is the same either way).
uint8_t* AllocateLevelStorage(size_t bytes) {
  if (bytes < kHugePage) return static_cast<uint8_t*>(std::malloc(bytes));
  size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<uint8_t*>(block);
}

// Reads one checked mesh block into mesh, baking brightness from the normals,
// and adds its triangles to the cell's collision model.
void ReadMeshBlock(ByteCursor* cursor, LevelStorage* storage, LCellMesh* mesh, CollisionModel3D* collision) {
  ReadU16(cursor, &mesh->vertexCount);
  mesh->vertices = static_cast<VertexColour*>(TakePiece(storage, sizeof(VertexColour) * (mesh->vertexCount + 1)));
  mesh->shade = static_cast<float*>(TakePiece(storage, sizeof(float) * mesh->vertexCount));
  mesh->vertices[mesh->vertexCount] = VertexColour{};
  for (int i = 0; i < mesh->vertexCount; ++i) {
    VertexColour& v = mesh->vertices[i];
    v.unused0 = v.unused1 = 0;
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
  mesh->indices = static_cast<uint16_t*>(TakePiece(storage, sizeof(uint16_t) * mesh->indexCount));
  for (int i = 0; i < mesh->indexCount; ++i) ReadU16(cursor, &mesh->indices[i]);
  for (int j = 0; j + 2 < mesh->indexCount; j += 3) {
    collision->addTriangle(&mesh->vertices[mesh->indices[j]].x, &mesh->vertices[mesh->indices[j + 1]].x,
                           &mesh->vertices[mesh->indices[j + 2]].x);
  }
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

  // The level's one block of memory, measured from the checked blocks; the
  // cells table starts it, so freeing the table frees the level.
  size_t bytes = RoundPiece(sizeof(LCellMesh**) * header.layerCount) +
                 RoundPiece(sizeof(LCellMesh*) * header.rows) * header.layerCount +
                 RoundPiece(sizeof(LCellMesh) * header.columns) * header.rows * header.layerCount;
  cursor.position = blocksStart;
  for (int b = 0; b < cellCount * header.layerCount; ++b) {
    uint16_t vertexCount, indexCount;
    ReadU16(&cursor, &vertexCount);
    SkipBytes(&cursor, vertexCount * kFileVertexSize);
    ReadU16(&cursor, &indexCount);
    SkipBytes(&cursor, size_t(indexCount) * 2);
    bytes += MeasureBlockStorage(vertexCount, indexCount);
  }
  LevelStorage storage = {AllocateLevelStorage(bytes)};
  level->cells = static_cast<LCellMesh***>(TakePiece(&storage, sizeof(LCellMesh**) * header.layerCount));
  for (int l = 0; l < header.layerCount; ++l) {
    level->cells[l] = static_cast<LCellMesh**>(TakePiece(&storage, sizeof(LCellMesh*) * header.rows));
    for (int r = 0; r < header.rows; ++r)
      level->cells[l][r] = static_cast<LCellMesh*>(TakePiece(&storage, sizeof(LCellMesh) * header.columns));
  }

  // Blocks lie row by row, column by column, layer by layer; every layer of a
  // cell goes into that cell's one collision model.
  cursor.position = blocksStart;
  for (int r = 0; r < header.rows; ++r) {
    for (int c = 0; c < header.columns; ++c) {
      CollisionModel3D* collision = newCollisionModel3D(false);
      LCollision[r][c] = collision;
      for (int l = 0; l < header.layerCount; ++l)
        ReadMeshBlock(&cursor, &storage, &level->cells[l][r][c], collision);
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
  std::free(level->cells);  // the level's one block of memory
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
