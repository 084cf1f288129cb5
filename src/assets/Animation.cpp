// The .ani animation loader: bones with their vertices, pivots and angles per
// key frame, the skinning order, and up to ten animations.
//
// Every count is checked against the record it fills and against the bytes
// that remain before anything is allocated; a file that fails any check is
// refused whole and leaves the animator empty, as a missing file does. Only
// what would take playback outside the record is refused: frame lists may be
// empty and may name key frames the file leaves unfilled (they pose the rest
// angles), because the player's playback reads those safely.
#include <cstring>

#include "assets/Reader.h"

namespace {

const float DEGREES_TO_RADIANS = 0.017453292f;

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
  float radians = degrees * DEGREES_TO_RADIANS;
  return sign == 0 ? -radians : radians;
}

bool ReadNode(ByteCursor* cursor, AnimationNode* node, int n, int keyFrameCount) {
  const size_t at = cursor->position;
  if (!SkipName(cursor)) return RefuseLoad(at, "node %d: the file ends inside the node's name", n);
  const size_t pivotAt = cursor->position;
  ReadFloat(cursor, &node->pivotX);
  ReadFloat(cursor, &node->pivotY);
  ReadFloat(cursor, &node->pivotZ);
  uint16_t vertexCount;
  if (!ReadU16(cursor, &vertexCount)) {
    return RefuseLoad(pivotAt, "node %d: the file ends inside the node's pivot or vertex count", n);
  }
  if (!CheckCursorRemaining(cursor, size_t(vertexCount) * 2)) {
    return RefuseLoad(pivotAt + 12, "node %d: the node's %d vertex numbers run past the end of the file", n,
                      vertexCount);
  }
  node->vertexCount = vertexCount;
  node->vertexIndices = new uint16_t[vertexCount];
  for (int i = 0; i < vertexCount; ++i) ReadU16(cursor, &node->vertexIndices[i]);
  const size_t keyFramesAt = cursor->position;
  for (int k = 0; k < keyFrameCount; ++k) {
    node->rotationZ[k] = ReadAngle(cursor);
    node->rotationY[k] = ReadAngle(cursor);
    node->rotationX[k] = ReadAngle(cursor);
  }
  if (cursor->failed) {
    return RefuseLoad(keyFramesAt, "node %d: the node's %d key frames (9 bytes each) run past the end of the file", n,
                      keyFrameCount);
  }
  return true;
}

// The skinning walk of the player relies on these: every byte below 254 names
// an existing node, and every chain run is closed by a mode byte. listAt is
// the list's offset in the file, for the reason.
bool CheckSkinList(const uint8_t* list, int length, size_t listAt) {
  bool chainMode = false;
  int openRun = -1;  // where the chain run being read started, or -1
  for (int i = 0; i < length; ++i) {
    uint8_t b = list[i];
    if (b == SKIN_CHAIN_MODE || b == SKIN_SINGLE_MODE) {
      chainMode = b == SKIN_CHAIN_MODE;
      openRun = -1;
    } else if (b >= ANIMATION_NODE_LIMIT) {
      return RefuseLoad(listAt + i,
                        "skin-list byte %d names node %d; nodes are numbered 0 to %d (254 and 255 switch "
                        "between chain and single mode)",
                        i, b, ANIMATION_NODE_LIMIT - 1);
    } else if (chainMode && openRun < 0) {
      openRun = i;
    }
  }
  if (openRun >= 0) {
    return RefuseLoad(listAt + openRun,
                      "the skin list ends inside the chain run that starts at its byte %d: end "
                      "every chain run with 254 or 255",
                      openRun);
  }
  return true;
}

// An animation's frame list names key frames by number; a number the record
// has room for but the file does not fill poses the rest angles, so only the
// record's own limit is refused. A loop frame may be the frame count itself
// (an empty list loops on its first entry); beyond that it is refused.
bool ReadAnimationEntry(ByteCursor* cursor, AnimationEntry* entry, int a) {
  const size_t at = cursor->position;
  if (!SkipName(cursor)) return RefuseLoad(at, "animation %d: the file ends inside the animation's name", a);
  const size_t fieldsAt = cursor->position;
  ReadU8(cursor, &entry->speed);
  ReadU8(cursor, &entry->loopFrame);
  ReadU8(cursor, &entry->frameCount);
  if (cursor->failed) {
    return RefuseLoad(fieldsAt, "animation %d: the file ends inside the speed, loop frame and frame count", a);
  }
  if (entry->frameCount > ANIMATION_FRAME_LIMIT) {
    return RefuseLoad(fieldsAt + 2, "animation %d: %d frame-list entries, but an animation has at most %d", a,
                      entry->frameCount, ANIMATION_FRAME_LIMIT);
  }
  if (entry->loopFrame > entry->frameCount) {
    return RefuseLoad(fieldsAt + 1,
                      "animation %d: the loop frame %d lies beyond its %d frame-list entries (it may "
                      "be at most the frame count)",
                      a, entry->loopFrame, entry->frameCount);
  }
  for (int i = 0; i < entry->frameCount; ++i) {
    const size_t entryAt = cursor->position;
    if (!ReadU16(cursor, &entry->frames[i])) {
      return RefuseLoad(entryAt, "animation %d: its %d frame-list entries run past the end of the file", a,
                        entry->frameCount);
    }
    if (entry->frames[i] >= ANIMATION_KEYFRAME_LIMIT) {
      return RefuseLoad(entryAt,
                        "animation %d: frame-list entry %d names key frame %d, but key frames are numbered "
                        "0 to %d",
                        a, i, entry->frames[i], ANIMATION_KEYFRAME_LIMIT - 1);
    }
  }
  return true;
}

bool ReadAnimationRecord(ByteCursor* cursor, Animator* animator) {
  uint8_t nodeCount;
  uint16_t keyFrameCount;
  ReadU8(cursor, &nodeCount);
  ReadU16(cursor, &keyFrameCount);
  if (cursor->failed) return RefuseLoad(0, "the file ends inside the node and key-frame counts");
  if (nodeCount > ANIMATION_NODE_LIMIT) {
    return RefuseLoad(0, "%d nodes, but an animation file has at most %d", nodeCount, ANIMATION_NODE_LIMIT);
  }
  if (keyFrameCount > ANIMATION_KEYFRAME_LIMIT) {
    return RefuseLoad(1, "%d key frames, but an animation file has at most %d", keyFrameCount,
                      ANIMATION_KEYFRAME_LIMIT);
  }
  for (int n = 0; n < nodeCount; ++n) {
    if (!ReadNode(cursor, &animator->nodes[n], n, keyFrameCount)) return false;
  }

  const size_t skinAt = cursor->position;
  uint16_t skinLength;
  if (!ReadU16(cursor, &skinLength)) return RefuseLoad(skinAt, "the file ends before the skin-list length");
  if (!CheckCursorRemaining(cursor, skinLength)) {
    return RefuseLoad(skinAt, "the skin list's %d bytes run past the end of the file", skinLength);
  }
  animator->skinList = new uint8_t[skinLength];
  animator->skinListLength = skinLength;
  ReadBytes(cursor, animator->skinList, skinLength);
  if (!CheckSkinList(animator->skinList, skinLength, skinAt + 2)) return false;

  const size_t countAt = cursor->position;
  uint8_t animationCount;
  if (!ReadU8(cursor, &animationCount)) return RefuseLoad(countAt, "the file ends before the animation count");
  if (animationCount > ANIMATION_LIMIT) {
    return RefuseLoad(countAt, "%d animations, but an animation file has at most %d", animationCount, ANIMATION_LIMIT);
  }
  for (int a = 0; a < animationCount; ++a) {
    if (!ReadAnimationEntry(cursor, &animator->animations[a], a)) return false;
  }
  return true;
}

}  // namespace

bool ReadAnimation(Animator* animator, const uint8_t* data, size_t length) {
  std::memset(animator, 0, sizeof *animator);
  ClearLoadFailure();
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
  char opened[PATH_BUFFER_SIZE];
  if (!LoadDataFile(&file, path, opened)) return;
  if (!ReadAnimation(animator, file.data, static_cast<size_t>(file.length))) NameLoadFailure(opened);
  delete[] file.data;
}

void ReleaseAnimation(Animator* animator) {
  for (AnimationNode& node : animator->nodes) delete[] node.vertexIndices;
  delete[] animator->skinList;
  std::memset(animator, 0, sizeof *animator);
}
