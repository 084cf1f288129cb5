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

bool ReadModel(TMF* model, const uint8_t* data, size_t length) {
  std::memset(model, 0, sizeof *model);
  ByteCursor cursor;
  InitCursor(&cursor, data, length);

  uint16_t vertexCount;
  if (!ReadU16(&cursor, &vertexCount) || !CheckCursorRemaining(&cursor, size_t(vertexCount) * 32 + 2)) return false;
  VertexNormal* vertices = new VertexNormal[vertexCount + 1]();
  for (int i = 0; i < vertexCount; ++i) ReadVertexNormal(&cursor, &vertices[i]);

  uint16_t indexCount;
  ReadU16(&cursor, &indexCount);
  if (cursor.failed || indexCount % 3 != 0 || !CheckCursorRemaining(&cursor, size_t(indexCount) * 2)) {
    delete[] vertices;
    return false;
  }
  uint16_t* indices = new uint16_t[indexCount + 2]();
  for (int i = 0; i < indexCount; ++i) {
    ReadU16(&cursor, &indices[i]);
    if (indices[i] >= vertexCount) {
      delete[] vertices;
      delete[] indices;
      return false;
    }
  }

  model->vertices = vertices;
  model->vertexCount = vertexCount;
  model->indices = indices;
  model->indexCount = indexCount;
  return true;
}

void LoadModel(TMF* model, const char* path) {
  std::memset(model, 0, sizeof *model);
  FileInfo file;
  LoadFile(&file, path);
  if (file.data) ReadModel(model, file.data, static_cast<size_t>(file.length));
  delete[] file.data;
}

void ReleaseModel(TMF* model) {
  delete[] model->vertices;
  delete[] model->indices;
  std::memset(model, 0, sizeof *model);
}
