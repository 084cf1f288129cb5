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
#include <cstdio>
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

const size_t FILE_VERTEX_SIZE = 32;

bool ReadLevelHeader(ByteCursor* cursor, LevelHeader* header) {
  std::memset(header, 0, sizeof *header);
  ReadU8(cursor, &header->layerCount);
  ReadU16(cursor, &header->columns);
  ReadU16(cursor, &header->rows);
  ReadFloat(cursor, &header->originX);
  ReadFloat(cursor, &header->originZ);
  ReadU8(cursor, &header->spare);
  if (cursor->failed) return RefuseLoad(0, "the file ends inside the 14-byte header");
  if (header->layerCount > LEVEL_LAYER_LIMIT) {
    return RefuseLoad(0, "%d layers, but a level has at most %d", header->layerCount, LEVEL_LAYER_LIMIT);
  }
  if (size_t(header->columns) * header->rows > LEVEL_CELL_LIMIT) {
    return RefuseLoad(1, "%d columns by %d rows is %zu cells, more than the %d (256 by 256) a level may have",
                      header->columns, header->rows, size_t(header->columns) * header->rows, LEVEL_CELL_LIMIT);
  }
  for (int l = 0; l < header->layerCount; ++l) {
    const size_t at = cursor->position;
    if (!ReadU8(cursor, &header->layerTexture[l])) {
      return RefuseLoad(at, "the file ends inside the layers' texture numbers");
    }
    if (header->layerTexture[l] >= LEVEL_LAYER_LIMIT) {
      return RefuseLoad(at, "layer %d uses texture number %d; texture numbers go from 0 to %d", l,
                        header->layerTexture[l], LEVEL_LAYER_LIMIT - 1);
    }
  }
  return true;
}

// Walks one mesh block without keeping it; false, with the reason, when it is
// malformed. The reason names the block by its cell and layer.
bool CheckMeshBlock(ByteCursor* cursor, const LevelHeader* header, int block) {
  const int cell = block / header->layerCount;
  char where[64];
  std::snprintf(where, sizeof where, "cell row %d, column %d, layer %d", cell / header->columns, cell % header->columns,
                block % header->layerCount);
  const size_t at = cursor->position;
  uint16_t vertexCount, indexCount;
  if (!ReadU16(cursor, &vertexCount)) return RefuseLoad(at, "%s: the file ends before the block's vertex count", where);
  if (!SkipBytes(cursor, vertexCount * FILE_VERTEX_SIZE)) {
    return RefuseLoad(at, "%s: the block's %d vertices run past the end of the file", where, vertexCount);
  }
  const size_t indexCountAt = cursor->position;
  if (!ReadU16(cursor, &indexCount)) {
    return RefuseLoad(indexCountAt, "%s: the file ends before the block's index count", where);
  }
  if (indexCount % 3 != 0) {
    return RefuseLoad(indexCountAt, "%s: the index count %d is not a multiple of 3 (three indices make one triangle)",
                      where, indexCount);
  }
  if (!CheckCursorRemaining(cursor, size_t(indexCount) * 2)) {
    return RefuseLoad(indexCountAt, "%s: the block's %d indices run past the end of the file", where, indexCount);
  }
  for (int i = 0; i < indexCount; ++i) {
    const size_t indexAt = cursor->position;
    uint16_t index;
    ReadU16(cursor, &index);
    if (index >= vertexCount && vertexCount == 0) {
      return RefuseLoad(indexAt, "%s: index %d (triangle %d) is %d, but the block has no vertices", where, i, i / 3,
                        index);
    }
    if (index >= vertexCount) {
      return RefuseLoad(indexAt, "%s: index %d (triangle %d) is %d, but the block's vertices are numbered 0 to %d",
                        where, i, i / 3, index, vertexCount - 1);
    }
  }
  return true;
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

const size_t HUGE_PAGE = 2 << 20;

// A block of bytes for a level; large ones in whole huge pages where the
// system offers them (it may not; the block is the same either way).
uint8_t* AllocateLevelStorage(size_t bytes) {
  if (bytes < HUGE_PAGE) return static_cast<uint8_t*>(std::malloc(bytes));
  size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  void* block = std::aligned_alloc(HUGE_PAGE, rounded);
#ifdef MADV_HUGEPAGE
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<uint8_t*>(block);
}

// Finds the box around the mesh's vertices, and whether all of them are
// finite: the level's drawing culls cells by it every frame.
void MeasureMesh(LCellMesh* mesh) {
  // Without vertices, the first is the zeroed spare one: a box of zeros.
  const VertexColour& first = mesh->vertices[0];
  const float start[3] = {first.x, first.y, first.z};
  for (int k = 0; k < 3; k++) mesh->lo[k] = mesh->hi[k] = start[k];
  float check = 0.0f;
  for (int j = 0; j < mesh->vertexCount; j++) {
    const VertexColour& v = mesh->vertices[j];
    check += v.x * 0.0f + v.y * 0.0f + v.z * 0.0f;  // NaN once any is infinite or NaN
    const float at[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; k++) {
      mesh->lo[k] = at[k] < mesh->lo[k] ? at[k] : mesh->lo[k];
      mesh->hi[k] = at[k] > mesh->hi[k] ? at[k] : mesh->hi[k];
    }
  }
  mesh->finite = check == 0.0f;
}

// Reads one checked mesh block into mesh, baking brightness from the normals,
// and adds its triangles to the cell's collision model.
void ReadMeshBlock(ByteCursor* cursor, LevelStorage* storage, LCellMesh* mesh, CollisionModel3D* collision,
                   LMF* level) {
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
    // The lowest point belongs to the level read, so a level read in the
    // place of another (even at the same address) never keeps the old one.
    if (v.y < level->lowestY) level->lowestY = v.y;
  }
  MeasureMesh(mesh);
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
  ClearLoadFailure();
  ByteCursor cursor;
  InitCursor(&cursor, data, length);
  LevelHeader header;
  if (!ReadLevelHeader(&cursor, &header)) return false;
  const size_t blocksStart = cursor.position;
  const int cellCount = header.rows * header.columns;
  // Every block is at least 4 bytes, which bounds the walk below by the file.
  if (!CheckCursorRemaining(&cursor, size_t(cellCount) * header.layerCount * 4)) {
    return RefuseLoad(blocksStart,
                      "%d by %d cells of %d layers need at least %zu bytes of blocks (4 a block), but "
                      "only %zu follow",
                      header.columns, header.rows, header.layerCount, size_t(cellCount) * header.layerCount * 4,
                      GetCursorRemaining(&cursor));
  }
  for (int b = 0; b < cellCount * header.layerCount; ++b) {
    if (!CheckMeshBlock(&cursor, &header, b)) return false;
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
    SkipBytes(&cursor, vertexCount * FILE_VERTEX_SIZE);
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
  level->lowestY = INFINITY;
  for (int r = 0; r < header.rows; ++r) {
    for (int c = 0; c < header.columns; ++c) {
      CollisionModel3D* collision = newCollisionModel3D(false);
      LCollision[r][c] = collision;
      for (int l = 0; l < header.layerCount; ++l)
        ReadMeshBlock(&cursor, &storage, &level->cells[l][r][c], collision, level);
      collision->finalize();
    }
  }
  if (level->lowestY == INFINITY) level->lowestY = 0;
  return true;
}

void LoadLevelModel(LMF* level, const char* path) {
  std::memset(level, 0, sizeof *level);
  LCollision = nullptr;
  FileInfo file;
  char opened[PATH_BUFFER_SIZE];
  if (!LoadDataFile(&file, path, opened)) return;
  if (!ReadLevelModel(level, file.data, static_cast<size_t>(file.length))) NameLoadFailure(opened);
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
