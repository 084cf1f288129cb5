// Reading the game's files for export. The game's own loaders decide whether
// a file is accepted; these walk an accepted file again with the same bounded
// cursor for what the loaders do not keep: the level's full normals (the game
// keeps only their brightness) and the names and counts of an animation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Writer.h"

// The whole file; false with a reason when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// A level's blocks as stored. Call only on bytes ReadLevelModel accepts.
bool ReadLevelSource(const std::vector<uint8_t>& bytes, LevelSource* level);

// The names and counts of an animation file. Call only on bytes
// ReadAnimation accepts.
struct AnimationNames {
  int nodeCount = 0;
  int keyFrameCount = 0;
  std::vector<std::string> nodes;
  std::vector<std::string> animations;
};
bool ReadAnimationNames(const std::vector<uint8_t>& bytes, AnimationNames* names);
