#include "assets/Writer.h"

#include <cstdio>
#include <cstring>

void WriteU8(std::vector<uint8_t>* out, uint8_t value) { out->push_back(value); }

void WriteU16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void WriteU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void WriteFloat(std::vector<uint8_t>* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteU32(out, bits);
}

void WriteBytes(std::vector<uint8_t>* out, const void* data, size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + count);
}

bool WriteBytesFile(const std::vector<uint8_t>& bytes, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// One 32-byte vertex: position, normal, texture coordinates.
static void WriteVertexNormal(std::vector<uint8_t>* out, const VertexNormal& v) {
  for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) WriteFloat(out, f);
}

void WriteModel(std::vector<uint8_t>* out, const TMF* model) {
  WriteU16(out, model->vertexCount);
  for (int i = 0; i < model->vertexCount; ++i) WriteVertexNormal(out, model->vertices[i]);
  WriteU16(out, model->indexCount);
  for (int i = 0; i < model->indexCount; ++i) WriteU16(out, model->indices[i]);
}

bool WriteModelFile(const TMF* model, const char* path) {
  std::vector<uint8_t> bytes;
  WriteModel(&bytes, model);
  return WriteBytesFile(bytes, path);
}
