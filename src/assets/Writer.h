// Writers for the game's binary formats, the mirror of the readers: the same
// little-endian byte order, field by field. The bake tool writes the default
// data set with them and the tests build their fixtures with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Reader.h"

// Little-endian appends.
void WriteU8(std::vector<uint8_t>* out, uint8_t value);
void WriteU16(std::vector<uint8_t>* out, uint16_t value);
void WriteU32(std::vector<uint8_t>* out, uint32_t value);
void WriteFloat(std::vector<uint8_t>* out, float value);
void WriteBytes(std::vector<uint8_t>* out, const void* data, size_t count);
// Writes bytes to a file (created or truncated); false when it cannot.
bool WriteBytesFile(const std::vector<uint8_t>& bytes, const char* path);

// A .tmf model: vertex count, 32-byte vertices, index count, indices.
void WriteModel(std::vector<uint8_t>* out, const TMF* model);
bool WriteModelFile(const TMF* model, const char* path);

// A level as authored: the header fields and one mesh block per layer of each
// cell. The writer emits rows x columns x layerCount blocks in file order (row
// by row, column by column, layer by layer); a block missing from blocks is
// written empty.
struct LevelMeshSource {
  std::vector<VertexNormal> vertices;
  std::vector<uint16_t> indices;  // three per triangle, into this block's vertices
};
struct LevelSource {
  uint8_t layerCount = 0;
  uint8_t spare = 0;
  uint8_t layerTexture[LEVEL_LAYER_LIMIT] = {};
  uint16_t columns = 0;
  uint16_t rows = 0;
  float originX = 0.0f;
  float originZ = 0.0f;
  std::vector<LevelMeshSource> blocks;
};
// Where the block of a layer of a cell sits in LevelSource::blocks.
size_t GetLevelBlockIndex(const LevelSource* level, int row, int column, int layer);
void WriteLevelModel(std::vector<uint8_t>* out, const LevelSource* level);
bool WriteLevelModelFile(const LevelSource* level, const char* path);

// An animation as authored, angles in whole degrees (the file keeps a sign
// byte and a magnitude; a negative value is written with sign byte 0).
struct AnimationNodeSource {
  std::string name;
  float pivot[3] = {};
  std::vector<uint16_t> vertices;
  std::vector<int> angles;  // Z, Y, X per key frame; missing ones are written as 0
};
struct AnimationEntrySource {
  std::string name;
  uint8_t speed = 0;
  uint8_t loopFrame = 0;
  std::vector<uint16_t> frames;  // key-frame numbers
};
struct AnimationSource {
  uint16_t keyFrameCount = 0;
  std::vector<AnimationNodeSource> nodes;
  std::vector<uint8_t> skinList;
  std::vector<AnimationEntrySource> animations;
};
void WriteAnimation(std::vector<uint8_t>* out, const AnimationSource* animation);
bool WriteAnimationFile(const AnimationSource* animation, const char* path);
