// The .tmf model loader: vertex count, 32-byte vertices, index count, indices.
#include <cstring>

#include "assets/Reader.h"

// Reads one 32-byte file vertex (eight little-endian floats).
static void ReadVertexNormal(ByteCursor* cursor, VertexNormal* v) {
  ReadFloat(cursor, &v->x);
  ReadFloat(cursor, &v->y);
  ReadFloat(cursor, &v->z);
  ReadFloat(cursor, &v->nx);
  ReadFloat(cursor, &v->ny);
  ReadFloat(cursor, &v->nz);
  ReadFloat(cursor, &v->u);
  ReadFloat(cursor, &v->v);
}

// The arrays stay in locals until every check has passed, so a refusal leaves the model empty. The
// memset forgets old pointers without freeing them, so a loaded model goes through ReleaseModel
// first.
bool ReadModel(TMF* model, const uint8_t* data, size_t length) {
  std::memset(model, 0, sizeof *model);
  ClearLoadFailure();
  ByteCursor cursor;
  InitCursor(&cursor, data, length);

  uint16_t vertexCount;
  if (!ReadU16(&cursor, &vertexCount)) return RefuseLoad(0, "the file ends before its vertex count");
  // The 2 extra bytes cover the index count, so the vertex reads and ReadU16 below need no checks
  // of their own: 3 vertices need 3 * 32 + 2 = 98 bytes.
  if (!CheckCursorRemaining(&cursor, size_t(vertexCount) * 32 + 2)) {
    return RefuseLoad(0,
                      "the vertex count says %d vertices (32 bytes each), which with the index count need %zu "
                      "bytes, but only %zu follow",
                      vertexCount, size_t(vertexCount) * 32 + 2, GetCursorRemaining(&cursor));
  }
  VertexNormal* vertices = new VertexNormal[vertexCount + 1]();
  for (int i = 0; i < vertexCount; ++i) ReadVertexNormal(&cursor, &vertices[i]);

  uint16_t indexCount;
  // Taken before the read, so a refusal names the count's own first byte: 2 + 3 * 32 = 98 after 3
  // vertices.
  const size_t indexCountAt = cursor.position;
  ReadU16(&cursor, &indexCount);
  if (indexCount % 3 != 0 || !CheckCursorRemaining(&cursor, size_t(indexCount) * 2)) {
    delete[] vertices;
    if (indexCount % 3 != 0) {
      return RefuseLoad(indexCountAt, "the index count %d is not a multiple of 3 (three indices make one triangle)",
                        indexCount);
    }
    return RefuseLoad(indexCountAt, "the index count says %d indices (2 bytes each), but only %zu bytes follow",
                      indexCount, GetCursorRemaining(&cursor));
  }
  uint16_t* indices = new uint16_t[indexCount + 2]();
  for (int i = 0; i < indexCount; ++i) {
    const size_t at = cursor.position;
    ReadU16(&cursor, &indices[i]);
    const uint16_t index = indices[i];
    if (index >= vertexCount) {
      delete[] vertices;
      delete[] indices;
      // With no vertices, the range in the other message would end at -1. Corners count from 1 and
      // triangles from 0: i = 7 is corner 2 of triangle 2.
      if (vertexCount == 0) {
        return RefuseLoad(at, "index %d (corner %d of triangle %d) is %d, but the model has no vertices", i, i % 3 + 1,
                          i / 3, index);
      }
      return RefuseLoad(at, "index %d (corner %d of triangle %d) is %d, but the model's vertices are numbered 0 to %d",
                        i, i % 3 + 1, i / 3, index, vertexCount - 1);
    }
  }

  // Ownership of both arrays passes to the model here. Bytes left after the last index are
  // ignored.
  model->vertices = vertices;
  model->vertexCount = vertexCount;
  model->indices = indices;
  model->indexCount = indexCount;
  return true;
}

void LoadModel(TMF* model, const char* path) {
  // Needed for the early return below, which never reaches ReadModel's own clearing.
  std::memset(model, 0, sizeof *model);
  FileInfo file;
  char opened[PATH_BUFFER_SIZE];
  if (!LoadDataFile(&file, path, opened)) return;
  if (!ReadModel(model, file.data, static_cast<size_t>(file.length))) NameLoadFailure(opened);
  delete[] file.data;
}

// An already empty model is fine here, since delete[] ignores null.
void ReleaseModel(TMF* model) {
  delete[] model->vertices;
  delete[] model->indices;
  std::memset(model, 0, sizeof *model);
}
