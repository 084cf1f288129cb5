/*
 * Reads whole files into memory and walks level and animation bytes with a bounded cursor. Both
 * walks follow the stored order field by field, so a wrong size in one step would shift everything
 * after it. Counts taken from the file are checked against the bytes left before memory is sized
 * by them.
 */
#include "GameFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A name is stored as one length byte and then that many characters, with no terminator: a length
// of 3 moves the cursor 4 bytes in all.
bool ReadName(ByteCursor* cursor, std::string* name) {
  uint8_t length;
  // The remaining bytes are checked here because the next step reads the cursor's memory directly.
  if (!ReadU8(cursor, &length) || !CheckCursorRemaining(cursor, length)) return false;
  name->assign(reinterpret_cast<const char*>(cursor->data + cursor->position), length);
  return SkipBytes(cursor, length);
}

}  // namespace

// Replaces what the vector held. An empty file is a success with no bytes, so callers must cope
// with size zero.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

bool ReadLevelSource(const std::vector<uint8_t>& bytes, LevelSource* level) {
  ByteCursor cursor;
  InitCursor(&cursor, bytes.data(), bytes.size());
  *level = LevelSource();
  ReadU8(&cursor, &level->layerCount);
  ReadU16(&cursor, &level->columns);
  ReadU16(&cursor, &level->rows);
  ReadFloat(&cursor, &level->originX);
  ReadFloat(&cursor, &level->originZ);
  ReadU8(&cursor, &level->spare);
  // One test covers all the header reads above, as a failed read stays recorded in the cursor. The
  // layer limit must hold before the next loop fills layerTexture.
  if (cursor.failed || level->layerCount > LEVEL_LAYER_LIMIT) return false;
  for (int l = 0; l < level->layerCount; ++l) ReadU8(&cursor, &level->layerTexture[l]);
  // Widened before multiplying, since the product of two 16-bit sizes can exceed an int.
  size_t blockCount = size_t(level->rows) * level->columns * level->layerCount;
  // Each block takes at least 4 bytes, its two 16-bit counts. So 20 x 10 cells in 2 layers need
  // 1600 bytes, and a false size is refused before the resize.
  if (!CheckCursorRemaining(&cursor, blockCount * 4)) return false;
  level->blocks.resize(blockCount);
  for (LevelMeshSource& block : level->blocks) {
    uint16_t vertexCount, indexCount;
    // A stored vertex is 32 bytes, eight floats. The loop below fills them by stepping from x to
    // v, so the field order of VertexNormal must match the file.
    if (!ReadU16(&cursor, &vertexCount) || !CheckCursorRemaining(&cursor, size_t(vertexCount) * 32)) return false;
    block.vertices.resize(vertexCount);
    for (VertexNormal& v : block.vertices)
      for (float* f = &v.x; f <= &v.v; ++f) ReadFloat(&cursor, f);
    if (!ReadU16(&cursor, &indexCount) || !CheckCursorRemaining(&cursor, size_t(indexCount) * 2)) return false;
    block.indices.resize(indexCount);
    for (uint16_t& index : block.indices) ReadU16(&cursor, &index);
  }
  return !cursor.failed;
}

bool ReadAnimationNames(const std::vector<uint8_t>& bytes, AnimationNames* names) {
  ByteCursor cursor;
  InitCursor(&cursor, bytes.data(), bytes.size());
  *names = AnimationNames();
  uint8_t nodeCount;
  uint16_t keyFrameCount;
  if (!ReadU8(&cursor, &nodeCount) || !ReadU16(&cursor, &keyFrameCount)) return false;
  names->nodeCount = nodeCount;
  names->keyFrameCount = keyFrameCount;
  for (int n = 0; n < nodeCount; ++n) {
    std::string name;
    uint16_t vertexCount;
    // Steps over what is not kept. With 10 vertices and 5 key frames the last skip is 10 * 2 + 5 *
    // 9 = 65 bytes.
    if (!ReadName(&cursor, &name) || !SkipBytes(&cursor, 12) || !ReadU16(&cursor, &vertexCount) ||
        !SkipBytes(&cursor, size_t(vertexCount) * 2 + size_t(keyFrameCount) * 9))
      return false;
    names->nodes.push_back(name);
  }
  uint16_t skinLength;
  uint8_t animationCount;
  if (!ReadU16(&cursor, &skinLength) || !SkipBytes(&cursor, skinLength) || !ReadU8(&cursor, &animationCount))
    return false;
  for (int a = 0; a < animationCount; ++a) {
    std::string name;
    uint8_t frameCount;
    if (!ReadName(&cursor, &name) || !SkipBytes(&cursor, 2) || !ReadU8(&cursor, &frameCount) ||
        !SkipBytes(&cursor, size_t(frameCount) * 2))
      return false;
    names->animations.push_back(name);
  }
  return true;
}
