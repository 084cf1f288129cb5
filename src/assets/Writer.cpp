/*
 * Turns models, levels and animations held in memory into little-endian byte streams and puts them
 * on disk. The larger writers append to the caller's vector through the small ones at the top and
 * never clear it, so bytes already there stay in front. The file variants build the whole record
 * in a fresh vector before WriteBytesFile opens the path. Nothing in the stream tags a field, so
 * the order of the calls is itself the layout.
 */
#include "assets/Writer.h"

#include <cstdio>
#include <cstring>

void WriteU8(std::vector<uint8_t>* out, uint8_t value) { out->push_back(value); }

void WriteU16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void WriteU32(std::vector<uint8_t>* out, uint32_t value) {
  // Lowest byte goes first whatever the host's byte order: 0x11223344 is appended as 44 33 22 11.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void WriteFloat(std::vector<uint8_t>* out, float value) {
  uint32_t bits;
  // Copies the bit pattern; a cast would convert the number, and reading through a uint32_t
  // pointer would break the aliasing rules.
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
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered bytes may reach the disk only then.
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

size_t GetLevelBlockIndex(const LevelSource* level, int row, int column, int layer) {
  // Layers vary fastest, then columns, then rows. With 4 columns and 2 layers, row 1, column 2,
  // layer 1 gives (1 * 4 + 2) * 2 + 1 = 13.
  return (size_t(row) * level->columns + column) * level->layerCount + layer;
}

void WriteLevelModel(std::vector<uint8_t>* out, const LevelSource* level) {
  WriteU8(out, level->layerCount);
  WriteU16(out, level->columns);
  WriteU16(out, level->rows);
  WriteFloat(out, level->originX);
  WriteFloat(out, level->originZ);
  WriteU8(out, level->spare);
  // One byte goes out per declared layer, even past the end of layerTexture, so the header's
  // length always agrees with layerCount.
  for (int l = 0; l < level->layerCount; ++l) WriteU8(out, l < LEVEL_LAYER_LIMIT ? level->layerTexture[l] : 0);
  size_t blockCount = size_t(level->rows) * level->columns * level->layerCount;
  for (size_t b = 0; b < blockCount; ++b) {
    if (b >= level->blocks.size()) {
      // Zero vertices and zero indices: four bytes that keep the later blocks in their places.
      WriteU16(out, 0);
      WriteU16(out, 0);
      continue;
    }
    const LevelMeshSource& block = level->blocks[b];
    WriteU16(out, static_cast<uint16_t>(block.vertices.size()));
    for (const VertexNormal& v : block.vertices) WriteVertexNormal(out, v);
    WriteU16(out, static_cast<uint16_t>(block.indices.size()));
    for (uint16_t index : block.indices) WriteU16(out, index);
  }
}

bool WriteLevelModelFile(const LevelSource* level, const char* path) {
  std::vector<uint8_t> bytes;
  WriteLevelModel(&bytes, level);
  return WriteBytesFile(bytes, path);
}

// A name: one length byte and at most 255 bytes of text.
static void WriteName(std::vector<uint8_t>* out, const std::string& name) {
  // The length must fit its single byte, so a 300-byte name keeps its first 255 bytes.
  size_t length = name.size() < 255 ? name.size() : 255;
  WriteU8(out, static_cast<uint8_t>(length));
  WriteBytes(out, name.data(), length);
}

void WriteAnimation(std::vector<uint8_t>* out, const AnimationSource* animation) {
  WriteU8(out, static_cast<uint8_t>(animation->nodes.size()));
  WriteU16(out, animation->keyFrameCount);
  for (const AnimationNodeSource& node : animation->nodes) {
    WriteName(out, node.name);
    for (float p : node.pivot) WriteFloat(out, p);
    WriteU16(out, static_cast<uint16_t>(node.vertices.size()));
    for (uint16_t v : node.vertices) WriteU16(out, v);
    // The key frame count, not the size of angles, sets the length: 2 key frames give 6 angles of
    // 3 bytes each, and surplus angles are dropped.
    for (size_t a = 0; a < size_t(animation->keyFrameCount) * 3; ++a) {
      int degrees = a < node.angles.size() ? node.angles[a] : 0;
      // For example, -90 becomes sign byte 0 and magnitude 90, while 0 counts as positive and gets
      // sign byte 1.
      WriteU8(out, degrees < 0 ? 0 : 1);
      WriteU16(out, static_cast<uint16_t>(degrees < 0 ? -degrees : degrees));
    }
  }
  WriteU16(out, static_cast<uint16_t>(animation->skinList.size()));
  WriteBytes(out, animation->skinList.data(), animation->skinList.size());
  WriteU8(out, static_cast<uint8_t>(animation->animations.size()));
  for (const AnimationEntrySource& entry : animation->animations) {
    WriteName(out, entry.name);
    WriteU8(out, entry.speed);
    WriteU8(out, entry.loopFrame);
    WriteU8(out, static_cast<uint8_t>(entry.frames.size()));
    for (uint16_t f : entry.frames) WriteU16(out, f);
  }
}

bool WriteAnimationFile(const AnimationSource* animation, const char* path) {
  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, animation);
  return WriteBytesFile(bytes, path);
}
