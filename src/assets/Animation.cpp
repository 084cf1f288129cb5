// The .ani animation loader: bones with their vertices, pivots and angles per
// key frame, the skinning order, and up to ten animations.
//
// Every count is checked against the record it fills and against the bytes
// that remain before anything is allocated; a file that fails any check is
// refused whole and leaves the animator empty, as a missing file does.
#include <cstring>

#include "assets/Reader.h"

namespace {

const float kDegreesToRadians = 0.017453292f;

// Skips a name: a length byte and that many bytes, none of them kept.
bool SkipName(ByteCursor* cursor) {
  uint8_t length;
  return ReadU8(cursor, &length) && SkipBytes(cursor, length);
}

// One angle: a sign byte (0 negative) and a magnitude in whole degrees.
float ReadAngle(ByteCursor* cursor) {
  uint8_t sign;
  uint16_t degrees;
  ReadU8(cursor, &sign);
  ReadU16(cursor, &degrees);
  float radians = degrees * kDegreesToRadians;
  return sign == 0 ? -radians : radians;
}

bool ReadNode(ByteCursor* cursor, AnimationNode* node, int keyFrameCount) {
  if (!SkipName(cursor)) return false;
  ReadFloat(cursor, &node->pivotX);
  ReadFloat(cursor, &node->pivotY);
  ReadFloat(cursor, &node->pivotZ);
  uint16_t vertexCount;
  if (!ReadU16(cursor, &vertexCount) || !CheckCursorRemaining(cursor, size_t(vertexCount) * 2)) return false;
  node->vertexCount = vertexCount;
  node->vertexIndices = new uint16_t[vertexCount];
  for (int i = 0; i < vertexCount; ++i) ReadU16(cursor, &node->vertexIndices[i]);
  for (int k = 0; k < keyFrameCount; ++k) {
    node->rotationZ[k] = ReadAngle(cursor);
    node->rotationY[k] = ReadAngle(cursor);
    node->rotationX[k] = ReadAngle(cursor);
  }
  return !cursor->failed;
}

// The skinning walk of the player relies on these: every byte below 254 names
// an existing node, and every chain run is closed by a mode byte.
bool CheckSkinList(const uint8_t* list, int length) {
  bool chainMode = false;
  bool openRun = false;
  for (int i = 0; i < length; ++i) {
    uint8_t b = list[i];
    if (b == SKIN_CHAIN_MODE || b == SKIN_SINGLE_MODE) {
      chainMode = b == SKIN_CHAIN_MODE;
      openRun = false;
    } else if (b >= ANIMATION_NODE_LIMIT) {
      return false;
    } else if (chainMode) {
      openRun = true;
    }
  }
  return !openRun;
}

bool ReadAnimationEntry(ByteCursor* cursor, AnimationEntry* entry, int keyFrameCount) {
  if (!SkipName(cursor)) return false;
  ReadU8(cursor, &entry->speed);
  ReadU8(cursor, &entry->loopFrame);
  ReadU8(cursor, &entry->frameCount);
  if (cursor->failed || entry->frameCount > ANIMATION_FRAME_LIMIT || entry->loopFrame >= entry->frameCount) return false;
  for (int i = 0; i < entry->frameCount; ++i) {
    if (!ReadU16(cursor, &entry->frames[i]) || entry->frames[i] >= keyFrameCount) return false;
  }
  return true;
}

bool ReadAnimationRecord(ByteCursor* cursor, Animator* animator) {
  uint8_t nodeCount;
  uint16_t keyFrameCount;
  ReadU8(cursor, &nodeCount);
  ReadU16(cursor, &keyFrameCount);
  if (cursor->failed || nodeCount > ANIMATION_NODE_LIMIT || keyFrameCount > ANIMATION_KEYFRAME_LIMIT) return false;
  for (int n = 0; n < nodeCount; ++n) {
    if (!ReadNode(cursor, &animator->nodes[n], keyFrameCount)) return false;
  }

  uint16_t skinLength;
  if (!ReadU16(cursor, &skinLength) || !CheckCursorRemaining(cursor, skinLength)) return false;
  animator->skinList = new uint8_t[skinLength];
  animator->skinListLength = skinLength;
  ReadBytes(cursor, animator->skinList, skinLength);
  if (!CheckSkinList(animator->skinList, skinLength)) return false;

  uint8_t animationCount;
  if (!ReadU8(cursor, &animationCount) || animationCount > ANIMATION_LIMIT) return false;
  for (int a = 0; a < animationCount; ++a) {
    if (!ReadAnimationEntry(cursor, &animator->animations[a], keyFrameCount)) return false;
  }
  return true;
}

}  // namespace

bool ReadAnimation(Animator* animator, const uint8_t* data, size_t length) {
  std::memset(animator, 0, sizeof *animator);
  ByteCursor cursor;
  InitCursor(&cursor, data, length);
  if (!ReadAnimationRecord(&cursor, animator)) {
    ReleaseAnimation(animator);
    return false;
  }
  // Playback starts at the first frame of animation 0 (already zero).
  animator->animation = 0;
  animator->nextAnimation = 0;
  return true;
}

void LoadAnimationFile(Animator* animator, const char* path) {
  std::memset(animator, 0, sizeof *animator);
  FileInfo file;
  LoadFile(&file, path);
  if (file.data) ReadAnimation(animator, file.data, static_cast<size_t>(file.length));
  delete[] file.data;
}

void ReleaseAnimation(Animator* animator) {
  for (AnimationNode& node : animator->nodes) delete[] node.vertexIndices;
  delete[] animator->skinList;
  std::memset(animator, 0, sizeof *animator);
}
