/*
 * Round-trips an animation through the writer and the reader and checks what the reader keeps,
 * converts or refuses. SmallAnimation supplies one valid source, AnimationBytes turns it into file
 * bytes in memory, and the tests cut, alter or patch those before handing them to ReadAnimation.
 * Two tests go through LoadAnimationFile and a path on disk instead. A refused load must leave the
 * whole Animator zero, which IsAllZero checks byte by byte. AnimatorBox owns the record, and a
 * test that reuses a box after a successful read releases the animation first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/Writer.h"

namespace {

// Three bones over two key frames, a chained skin list and two animations.
AnimationSource SmallAnimation() {
  AnimationSource a;
  a.keyFrameCount = 2;
  // The last list holds one Z, Y, X triple per key frame: 90, -90, 0 for key frame 0 and 45, 0,
  // -180 for key frame 1. The list before it names the model vertices the bone moves.
  AnimationNodeSource root{"Root", {0.0f, 1.0f, 2.0f}, {0, 1, 2}, {90, -90, 0, 45, 0, -180}};
  AnimationNodeSource arm{"LeftArm", {-1.5f, 2.0f, 0.25f}, {3, 4}, {-1, 1, 360, 0, 0, 0}};
  AnimationNodeSource empty{"", {0.0f, 0.0f, 0.0f}, {}, {}};
  a.nodes = {root, arm, empty};
  // A mode byte opens each run and ends the one before it: nodes 1 and 0 form a chain, then nodes
  // 0 and 2 are single. The corrupt cases below alter entries 1 and 5 by position, so keep the
  // layout.
  a.skinList = {SKIN_CHAIN_MODE, 1, 0, SKIN_SINGLE_MODE, 0, 2};
  // Speed, loop frame and frame list follow the name. Tests below rely on the second animation
  // having exactly one frame, and on the lengths of both names.
  a.animations = {AnimationEntrySource{"Walk", 24, 1, {0, 1, 1, 0}},
                  AnimationEntrySource{"A much longer name for the second animation", 240, 0, {1}}};
  return a;
}

std::vector<uint8_t> AnimationBytes(const AnimationSource& a) {
  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, &a);
  return bytes;
}

// An animator is a large record; keep it off the test's stack.
struct AnimatorBox {
  Animator* a = new Animator;
  ~AnimatorBox() {
    // Frees the arrays the record points to, which deleting the record alone would leak. Some
    // tests have already released the animation by now, so a second release has to be harmless.
    ReleaseAnimation(a);
    delete a;
  }
};

// Compares raw bytes, so padding and pointers count too: a record passes only if it was cleared as
// a whole.
bool IsAllZero(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i]) return false;
  }
  return true;
}

const float RIGHT_ANGLE = 1.5707963f;

}  // namespace

TEST(Animation, WrittenAnimationReadsBack) {
  DataFolder folder;
  AnimationSource source = SmallAnimation();
  std::filesystem::create_directories("Data/Characters");
  ASSERT_TRUE(WriteAnimationFile(&source, "Data/Characters/Dravo.ani"));
  AnimatorBox box;
  // The filler shows that loading overwrites the whole record. It also turns the old pointers into
  // garbage, so the loader must not try to free them.
  std::memset(box.a, 0x77, sizeof *box.a);
  LoadAnimationFile(box.a, "Data/Characters/Dravo.ani");
  const Animator& a = *box.a;

  const AnimationNode& root = a.nodes[0];
  EXPECT_EQ(root.pivotX, 0.0f);
  EXPECT_EQ(root.pivotY, 1.0f);
  EXPECT_EQ(root.pivotZ, 2.0f);
  // Stops the test here on a wrong count, before the next line indexes the array.
  ASSERT_EQ(root.vertexCount, 3);
  EXPECT_EQ(root.vertexIndices[2], 2);
  // Angles come in whole degrees, Z then Y then X, with a sign byte.
  EXPECT_FLOAT_EQ(root.rotationZ[0], RIGHT_ANGLE);
  EXPECT_FLOAT_EQ(root.rotationY[0], -RIGHT_ANGLE);
  EXPECT_EQ(root.rotationX[0], 0.0f);
  EXPECT_FLOAT_EQ(root.rotationZ[1], RIGHT_ANGLE / 2);
  // -180 degrees stays minus pi; the sign is not lost although it is the same pose as +180.
  EXPECT_FLOAT_EQ(root.rotationX[1], -2 * RIGHT_ANGLE);
  EXPECT_EQ(root.rotationZ[2], 0.0f);  // past the file's key frames

  const AnimationNode& arm = a.nodes[1];
  EXPECT_EQ(arm.pivotX, -1.5f);
  ASSERT_EQ(arm.vertexCount, 2);
  EXPECT_EQ(arm.vertexIndices[0], 3);
  EXPECT_FLOAT_EQ(arm.rotationZ[0], -0.017453292f);
  // 360 degrees is kept as a full turn of two pi, not wrapped to 0.
  EXPECT_FLOAT_EQ(arm.rotationX[0], 4 * RIGHT_ANGLE);

  // A bone without vertices gets an empty array; unfilled bones stay zero.
  EXPECT_EQ(a.nodes[2].vertexCount, 0);
  EXPECT_NE(a.nodes[2].vertexIndices, nullptr);
  for (int n = 3; n < ANIMATION_NODE_LIMIT; ++n) EXPECT_TRUE(IsAllZero(&a.nodes[n], sizeof a.nodes[n])) << n;

  ASSERT_EQ(a.skinListLength, source.skinList.size());
  EXPECT_EQ(std::memcmp(a.skinList, source.skinList.data(), source.skinList.size()), 0);

  EXPECT_EQ(a.animations[0].speed, 24);
  EXPECT_EQ(a.animations[0].loopFrame, 1);
  ASSERT_EQ(a.animations[0].frameCount, 4);
  EXPECT_EQ(a.animations[0].frames[0], 0);
  EXPECT_EQ(a.animations[0].frames[1], 1);
  EXPECT_EQ(a.animations[0].frames[3], 0);
  EXPECT_EQ(a.animations[1].speed, 240);
  ASSERT_EQ(a.animations[1].frameCount, 1);
  EXPECT_EQ(a.animations[1].frames[0], 1);
  for (int i = 2; i < ANIMATION_LIMIT; ++i) EXPECT_TRUE(IsAllZero(&a.animations[i], sizeof a.animations[i])) << i;

  // Playback starts from the beginning, although these fields held 0x77 before the load.
  EXPECT_EQ(a.animation, 0);
  EXPECT_EQ(a.nextAnimation, 0);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(a.nextFrame, 0);
  EXPECT_EQ(a.frameTimer, 0);
}

TEST(Animation, NoNodesAndNoAnimationsStillReadsTheSkinList) {
  AnimationSource source;
  source.keyFrameCount = 3;
  source.skinList = {SKIN_SINGLE_MODE, 4, 7};
  // With zero nodes and zero animations the reader must still step over both counts correctly to
  // find the skin list between them.
  std::vector<uint8_t> bytes = AnimationBytes(source);
  AnimatorBox box;
  ASSERT_TRUE(ReadAnimation(box.a, bytes.data(), bytes.size()));
  EXPECT_TRUE(IsAllZero(box.a->nodes, sizeof box.a->nodes));
  EXPECT_TRUE(IsAllZero(box.a->animations, sizeof box.a->animations));
  ASSERT_EQ(box.a->skinListLength, 3);
  EXPECT_EQ(box.a->skinList[2], 7);
}

TEST(Animation, MissingFileLeavesAnEmptyAnimator) {
  DataFolder folder;
  AnimatorBox box;
  // Without the filler, a loader that returned early on a missing file could pass by leaving a
  // record that was already zero.
  std::memset(box.a, 0x77, sizeof *box.a);
  LoadAnimationFile(box.a, "Data/Characters/Dravo.ani");
  EXPECT_TRUE(IsAllZero(box.a, sizeof *box.a));
}

TEST(Animation, EveryTruncationIsRefusedWhole) {
  std::vector<uint8_t> bytes = AnimationBytes(SmallAnimation());
  AnimatorBox box;
  // Runs from no bytes up to one byte short of the full file. Bones read before the cut must be
  // undone as well, and at length 0 the data pointer may be null.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    EXPECT_FALSE(ReadAnimation(box.a, cut.data(), cut.size())) << length;
    ASSERT_TRUE(IsAllZero(box.a, sizeof *box.a)) << length;
  }
}

TEST(Animation, CorruptFilesAreRefusedWhole) {
  // Each change is applied to a fresh SmallAnimation, so a case breaks one rule at a time. The
  // size cases go one past the limit, such as 101 key frames; entry 100 fails because key frames
  // are numbered 0 to 99.
  struct Case {
    const char* what;
    std::function<void(AnimationSource*)> change;
  } cases[] = {
      {"37 nodes", [](AnimationSource* s) { s->nodes.resize(37); }},
      {"101 key frames", [](AnimationSource* s) { s->keyFrameCount = 101; }},
      {"11 animations", [](AnimationSource* s) { s->animations.resize(11, s->animations[1]); }},
      {"frame list of 129", [](AnimationSource* s) { s->animations[0].frames.assign(129, 0); }},
      {"frame entry of key frame 100", [](AnimationSource* s) { s->animations[0].frames[2] = 100; }},
      {"frame entry far past the key frames", [](AnimationSource* s) { s->animations[0].frames[2] = 0xFFFF; }},
      {"loop frame above the frame count", [](AnimationSource* s) { s->animations[1].loopFrame = 2; }},
      {"loop frame of an empty frame list",
       [](AnimationSource* s) {
         s->animations[1].frames.clear();
         s->animations[1].loopFrame = 1;
       }},
      {"skin node 36", [](AnimationSource* s) { s->skinList[5] = 36; }},
      {"skin node 253", [](AnimationSource* s) { s->skinList[1] = 253; }},
      {"open chain run",
       [](AnimationSource* s) {
         // No mode byte follows the chain, so nothing closes it.
         s->skinList = {SKIN_CHAIN_MODE, 2, 1, 0};
       }},
  };
  AnimatorBox box;
  std::vector<uint8_t> valid = AnimationBytes(SmallAnimation());
  // The unchanged animation must load first, so that the refusals below can be put down to the
  // change made.
  ASSERT_TRUE(ReadAnimation(box.a, valid.data(), valid.size()));
  ReleaseAnimation(box.a);
  for (const Case& c : cases) {
    AnimationSource source = SmallAnimation();
    c.change(&source);
    std::vector<uint8_t> bytes = AnimationBytes(source);
    EXPECT_FALSE(ReadAnimation(box.a, bytes.data(), bytes.size())) << c.what;
    EXPECT_TRUE(IsAllZero(box.a, sizeof *box.a)) << c.what;
  }

  // A chain run closed by either mode byte, and a trailing single-mode run, are fine.
  for (std::vector<uint8_t> skin : {std::vector<uint8_t>{254, 2, 1, 0, 254}, {254, 2, 1, 255, 3}, {}}) {
    AnimationSource source = SmallAnimation();
    source.skinList = skin;
    std::vector<uint8_t> bytes = AnimationBytes(source);
    EXPECT_TRUE(ReadAnimation(box.a, bytes.data(), bytes.size()));
    ReleaseAnimation(box.a);
  }

  // Counts patched to run past the end: a name, a vertex count, the skin list.
  const size_t firstVertexCount = 3 + 1 + 4 + 12;
  // Counts back from the end: 66 bytes of animations (their count, then name length, name, three
  // single-byte fields and two bytes per frame entry for each), 6 bytes of skin list and its
  // 2-byte length.
  const size_t skinLength = valid.size() - (1 + 1 + 4 + 3 + 8 + 1 + 43 + 3 + 2) - 2 - 6;
  // Guards the sum above: if SmallAnimation changes, this fails instead of the patch landing on
  // some other byte.
  ASSERT_EQ(valid[skinLength], 6);
  for (auto [offset, value] :
       {std::pair<size_t, uint16_t>{3, 0xFF}, {firstVertexCount, 0xFFFF}, {skinLength, 0xFFFF}}) {
    std::vector<uint8_t> bytes = valid;
    bytes[offset] = static_cast<uint8_t>(value);
    // Two-byte counts are stored low byte first. The name length is a single byte, so its patch
    // must leave the next byte, the first letter of the name, alone.
    if (value > 0xFF) bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    EXPECT_FALSE(ReadAnimation(box.a, bytes.data(), bytes.size())) << offset;
    EXPECT_TRUE(IsAllZero(box.a, sizeof *box.a));
  }
}

// What playback reads safely is kept: an empty frame list, a loop frame equal
// to the frame count, and frame-list entries naming key frames the file does
// not fill (below the record's 100).
TEST(Animation, WhatPlaybackReadsSafelyIsKept) {
  struct Case {
    const char* what;
    std::function<void(AnimationSource*)> change;
  } cases[] = {
      {"empty animation slot", [](AnimationSource* s) { s->animations[1].frames.clear(); }},
      {"loop frame equal to the frame count", [](AnimationSource* s) { s->animations[1].loopFrame = 1; }},
      {"frame entry equal to the key-frame count", [](AnimationSource* s) { s->animations[0].frames[2] = 2; }},
      {"frame entry 99", [](AnimationSource* s) { s->animations[0].frames[3] = 99; }},
      {"full frame list looping past its end",
       [](AnimationSource* s) {
         // Fills the frame list to its limit and sets the loop frame one past the last entry, the
         // highest value still accepted.
         s->animations[0].frames.assign(ANIMATION_FRAME_LIMIT, 1);
         s->animations[0].loopFrame = ANIMATION_FRAME_LIMIT;
       }},
  };
  AnimatorBox box;
  for (const Case& c : cases) {
    AnimationSource source = SmallAnimation();
    c.change(&source);
    std::vector<uint8_t> bytes = AnimationBytes(source);
    ASSERT_TRUE(ReadAnimation(box.a, bytes.data(), bytes.size())) << c.what << ": " << GetLoadFailureReason();
    for (int a = 0; a < 2; ++a) {
      const AnimationEntrySource& written = source.animations[a];
      const AnimationEntry& read = box.a->animations[a];
      // Must hold before the loop below, which indexes the read frames by the written count.
      ASSERT_EQ(read.frameCount, written.frames.size()) << c.what;
      EXPECT_EQ(read.loopFrame, written.loopFrame) << c.what;
      for (size_t i = 0; i < written.frames.size(); ++i) EXPECT_EQ(read.frames[i], written.frames[i]) << c.what;
    }
    // Key frames past the file's stay zero: they pose the rest angles.
    for (int k = source.keyFrameCount; k < ANIMATION_KEYFRAME_LIMIT; ++k) {
      // Bone 0 has Z angles of 90 and 45 degrees in its two key frames, so a value repeated past
      // the end would show up here.
      EXPECT_EQ(box.a->nodes[0].rotationZ[k], 0.0f) << c.what;
    }
    ReleaseAnimation(box.a);
  }
}
