// The loaders' failure reasons: every refusal names the byte and the rule,
// the file's name is put in front when a file was loaded, an accepted load
// clears the reason, and the game itself never prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "frontend/Text.h"
#include "frontend/TitleScreen.h"
#include "mods/ModAPI.h"

namespace {

// The values double as indexes into the originals array of EveryRefusalNamesItsByteAndRule, so the
// order here and the order there must change together.
enum Format { MODEL, LEVEL, ANIMATION, PICTURE };

// Reads bytes with the format's from-memory loader; true when accepted.
bool ReadAs(Format format, const std::vector<uint8_t>& bytes) {
  // An empty vector is handed over as a null pointer with size 0, so the "empty model" case also
  // requires ReadModel to refuse before it reads through the pointer.
  const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
  switch (format) {
    case MODEL: {
      TMF model;
      bool ok = ReadModel(&model, data, bytes.size());
      // The release runs after a refusal as well as after an accepted read, so a loader that gives
      // up half-way must still leave the struct in a state that can be released. The level and
      // animation branches depend on the same rule.
      ReleaseModel(&model);
      return ok;
    }
    case LEVEL: {
      LMF level;
      bool ok = ReadLevelModel(&level, data, bytes.size());
      ReleaseLevelModel(&level);
      return ok;
    }
    case ANIMATION: {
      Animator* animator = new Animator;
      bool ok = ReadAnimation(animator, data, bytes.size());
      ReleaseAnimation(animator);
      delete animator;
      return ok;
    }
    case PICTURE: {
      int width, height;
      // Only the verdict matters here; the width and height are dropped unread, so it does no harm
      // if a refused picture leaves them unset.
      return ReadTexture(data, bytes.size(), &width, &height);
    }
  }
  return false;
}

// Works on its own copy, so one valid byte vector can serve many cases. It overwrites and never
// inserts: the length stays the same, and at plus the patch's size must not pass the end of bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + at);
  return bytes;
}

// Keeps the first length bytes. A length above the current size would pad with zeros instead of
// cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// A 1 x 2 level of one layer, each cell one triangle: blocks of 3 vertices and
// 3 indices (106 bytes) start at 15 and 121.
LevelSource TwoCellLevel() {
  // A block's 106 bytes are 2 for the vertex count, 3 * 32 for the vertices, 2 for the index count
  // and 3 * 2 for the indices. The first starts at 15 because the 14-byte header is followed by
  // one texture number for the single layer. The whole level is 227 bytes.
  LevelSource level;
  level.layerCount = 1;
  level.rows = 1;
  level.columns = 2;
  for (int c = 0; c < 2; ++c) {
    LevelMeshSource block;
    block.vertices = {MakeFixtureVertex(50.0f * c, 0, 0), MakeFixtureVertex(50.0f * c, 0, 10),
                      MakeFixtureVertex(50.0f * c + 10, 0, 0)};
    block.indices = {0, 1, 2};
    level.blocks.push_back(block);
  }
  return level;
}

// Offsets in MakeSmallAnimation's bytes: after the 3-byte header, node 0 is
// 1 + 4 + 12 + 2 + 4 + 18 = 41 bytes, node 1 is 1 + 3 + 12 + 2 + 2 + 18 = 38,
// so the skin-list length sits at 82 and its bytes start at 84.
const size_t SKIN_LIST_AT = 84;
// The small animation's skin list is 6 bytes long, which puts the animation count at byte 90. A
// change to that fixture shifts this offset and the ones built on it.
const size_t ANIMATION_COUNT_AT = SKIN_LIST_AT + 6;
// Animation 0: name length and "Stand" (6), speed, loop, frame count, two
// frames; animation 1: name length and "Wave" (5), speed, loop, frame count.
const size_t ANIMATION0_LOOP_AT = ANIMATION_COUNT_AT + 1 + 6 + 1;
// From the loop byte at 98, skip the loop and frame-count bytes (2) and two 2-byte frame-list
// entries (4): animation 1 starts at 104.
const size_t ANIMATION1_AT = ANIMATION0_LOOP_AT + 2 + 4;

// The phrase is searched for anywhere in the reason, so a case pins the rule and its numbers
// without fixing the full sentence.
struct ReasonCase {
  const char* what;
  Format format;
  std::vector<uint8_t> bytes;
  long offset;         // the byte the reason names, -1 for none
  const char* phrase;  // words the reason must hold
};

// Nearly all cases spoil one spot of a valid file, so the reason can be tied to that spot. The
// offset is where the broken item starts, which for a cut file is not where the bytes run out.
std::vector<ReasonCase> ReasonCases() {
  const std::vector<uint8_t> quad = MakeModelBytes(4, {0, 1, 2, 2, 1, 3});
  // The vertex count takes 2 bytes and each of the 4 vertices 32, so the index count sits at byte
  // 130 and index 5 at 132 + 5 * 2 = 142.
  const size_t indexCountAt = 2 + 4 * 32;
  const std::vector<uint8_t> level = GetLevelBytes(TwoCellLevel());
  const std::vector<uint8_t> animation = GetAnimationBytes(MakeSmallAnimation());
  std::vector<uint8_t> png = EncodeTestPng(2, 2, 3, std::vector<uint8_t>(12, 200).data());
  // Counts are little-endian: 0x2C, 1 is 300. The level cut to 125 bytes holds 2 bytes of the
  // second block's vertices, yet the reason names 121, where that block starts. An index count of
  // 4 there also needs 8 bytes with only 6 left, so the multiple-of-3 rule has to be tested before
  // the length. Node 1 starts at 3 + 41 = 44 and its key frames at 64; they need 18 bytes, and the
  // cut at 70 leaves 6.
  return {
      {"empty model", MODEL, {}, 0, "ends before its vertex count"},
      {"model of no vertices with an index",
       MODEL,
       {0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
       4,
       "index 0 (corner 1 of triangle 0) is 0, but the model has no vertices"},
      {"model vertex count past the end", MODEL, Patched(quad, 0, {5, 0}), 0, "5 vertices"},
      {"model index count not a multiple of 3", MODEL, Patched(quad, indexCountAt, {5, 0}), long(indexCountAt),
       "index count 5 is not a multiple of 3"},
      {"model index count past the end", MODEL, Patched(quad, indexCountAt, {9, 0}), long(indexCountAt), "9 indices"},
      {"model index out of range", MODEL, Patched(quad, indexCountAt + 2 + 5 * 2, {4, 0}),
       long(indexCountAt + 2 + 5 * 2),
       "index 5 (corner 3 of triangle 1) is 4, but the model's vertices are numbered 0 to 3"},

      {"level header cut short", LEVEL, Cut(level, 10), 0, "ends inside the 14-byte header"},
      {"level of 11 layers", LEVEL, Patched(level, 0, {11}), 0, "11 layers, but a level has at most 10"},
      {"level of too many cells", LEVEL, Patched(level, 0, {0, 0x2C, 1, 0x2C, 1}), 1, "300 columns by 300 rows"},
      {"level texture number 10", LEVEL, Patched(level, 14, {10}), 14, "layer 0 uses texture number 10"},
      {"level blocks cut short", LEVEL, Cut(level, 125), 121,
       "cell row 0, column 1, layer 0: the block's 3 vertices run past the end"},
      {"level index count not a multiple of 3", LEVEL, Patched(level, 121 + 2 + 96, {4, 0}), 121 + 2 + 96,
       "cell row 0, column 1, layer 0: the index count 4 is not a multiple of 3"},
      {"level index out of range", LEVEL, Patched(level, 15 + 2 + 96 + 2 + 4, {3, 0}), 15 + 2 + 96 + 2 + 4,
       "cell row 0, column 0, layer 0: index 2 (triangle 0) is 3, but the block's vertices are numbered 0 "
       "to 2"},
      {"level block vertices past the end", LEVEL, Patched(level, 121, {200, 0}), 121,
       "cell row 0, column 1, layer 0: the block's 200 vertices run past the end"},

      {"animation of 37 nodes", ANIMATION, Patched(animation, 0, {37}), 0,
       "37 nodes, but an animation file has at most 36"},
      {"animation of 101 key frames", ANIMATION, Patched(animation, 1, {101, 0}), 1, "101 key frames"},
      {"animation cut inside node 1's key frames", ANIMATION, Cut(animation, 70), 3 + 41 + 20,
       "node 1: the node's 2 key frames"},
      {"skin node 36", ANIMATION, Patched(animation, SKIN_LIST_AT + 1, {36}), long(SKIN_LIST_AT + 1),
       "skin-list byte 1 names node 36"},
      {"open chain run", ANIMATION, Patched(animation, SKIN_LIST_AT + 5, {0}), long(SKIN_LIST_AT + 3),
       "the skin list ends inside the chain run that starts at its byte 3"},
      {"11 animations", ANIMATION, Patched(animation, ANIMATION_COUNT_AT, {11}), long(ANIMATION_COUNT_AT),
       "11 animations"},
      {"129 frame-list entries", ANIMATION, Patched(animation, ANIMATION0_LOOP_AT + 1, {129}),
       long(ANIMATION0_LOOP_AT + 1), "animation 0: 129 frame-list entries"},
      {"loop frame above the frame count", ANIMATION, Patched(animation, ANIMATION0_LOOP_AT, {3}),
       long(ANIMATION0_LOOP_AT), "animation 0: the loop frame 3 lies beyond its 2 frame-list entries"},
      {"frame-list entry of key frame 100", ANIMATION, Patched(animation, ANIMATION1_AT + 5 + 3 + 2, {100, 0}),
       long(ANIMATION1_AT + 5 + 3 + 2), "animation 1: frame-list entry 1 names key frame 100"},

      {"text instead of a picture", PICTURE, {'h', 'e', 'l', 'l', 'o'}, -1, "is not a PNG picture"},
      {"picture cut short", PICTURE, Cut(png, png.size() / 2), -1, "cannot be decoded as a picture"},
  };
}

}  // namespace

// Each refusal names its byte and rule, and the accepted original clears it.
TEST(LoadFailure, EveryRefusalNamesItsByteAndRule) {
  // Must follow the order of Format, since both loops pick the entry with originals[format].
  const std::vector<uint8_t> originals[] = {MakeModelBytes(4, {0, 1, 2, 2, 1, 3}), GetLevelBytes(TwoCellLevel()),
                                            GetAnimationBytes(MakeSmallAnimation()),
                                            EncodeTestPng(2, 2, 3, std::vector<uint8_t>(12, 200).data())};
  for (Format format : {MODEL, LEVEL, ANIMATION, PICTURE}) {
    // An assertion, because the spoiled cases prove nothing if the file they were made from is
    // itself refused.
    ASSERT_TRUE(ReadAs(format, originals[format])) << format;
    EXPECT_EQ(GetLoadFailureReason(), nullptr);
    EXPECT_EQ(GetLoadFailureOffset(), -1);
  }
  for (const ReasonCase& c : ReasonCases()) {
    EXPECT_FALSE(ReadAs(c.format, c.bytes)) << c.what;
    const char* reason = GetLoadFailureReason();
    // Stops the test on null, since the checks below build a std::string from the pointer.
    ASSERT_NE(reason, nullptr) << c.what;
    EXPECT_EQ(GetLoadFailureOffset(), c.offset) << c.what << ": " << reason;
    EXPECT_NE(std::string(reason).find(c.phrase), std::string::npos) << c.what << ": " << reason;
    if (c.offset >= 0) {
      // rfind with position 0 can match only at the very start, so this is a "starts with" test:
      // offset 130 demands "byte 130: " up front. Loads from memory have no file name to precede
      // it.
      EXPECT_EQ(std::string(reason).rfind("byte " + std::to_string(c.offset) + ": ", 0), 0u) << reason;
    }
    // The next accepted load forgets it.
    ASSERT_TRUE(ReadAs(c.format, originals[c.format]));
    EXPECT_EQ(GetLoadFailureReason(), nullptr) << c.what;
  }
}

// The game's loaders put the file they opened (after the mod redirection)
// in front of the reason, and say why a file gives no data at all.
TEST(LoadFailure, LoadersNameTheFileTheyOpened) {
  DataFolder folder;
  WriteTestFile("Data/cut.tmf", MakeModelBytes(4, {0, 1, 2, 2, 1}));
  WriteTestFile("Data/not.png", std::string("not a picture"));
  // Three bytes are enough: the node count 40 is refused at byte 0 before the lack of any node
  // data matters.
  WriteTestFile("mods/M/Data/broken.ani", std::vector<uint8_t>{40, 1, 0});
  std::filesystem::create_directories("Data/folder.lmf");
  ModInfo mod;
  mod.active = true;
  // The key is lower case while the load below asks for "Data/Broken.ani", so the redirection must
  // match whatever the case of the request.
  mod.fileMap["data/broken.ani"] = folder.Path() + "/mods/M/Data/broken.ani";
  modList.push_back(mod);

  TMF model;
  LoadModel(&model, "Data/cut.tmf");
  EXPECT_STREQ(GetLoadFailureReason(),
               "Data/cut.tmf: byte 130: the index count 5 is not a multiple of 3 (three indices make one triangle)");
  LoadModel(&model, "Data/none.tmf");
  EXPECT_STREQ(GetLoadFailureReason(), "Data/none.tmf: no such file");
  // The refusal before this one named byte 130; a missing file has to reset the offset as well as
  // replace the text.
  EXPECT_EQ(GetLoadFailureOffset(), -1);

  LMF level;
  LoadLevelModel(&level, "Data/folder.lmf");
  EXPECT_STREQ(GetLoadFailureReason(), "Data/folder.lmf: is a folder, not a file");

  Animator* animator = new Animator;
  LoadAnimationFile(animator, "Data/Broken.ani");
  // The reason must carry the path the mod map led to, not the path the caller asked for.
  std::string expected = folder.Path() +
                         "/mods/M/Data/broken.ani: byte 0: 40 nodes, but an animation file has at "
                         "most 36";
  EXPECT_STREQ(GetLoadFailureReason(), expected.c_str());
  delete animator;

  // Textures fail before anything reaches the GL, so no window is needed here.
  Texture* texture = nullptr;
  LoadTexture(&texture, "Data/not.png", false);
  EXPECT_EQ(texture, nullptr);
  EXPECT_STREQ(GetLoadFailureReason(),
               "Data/not.png: is not a PNG picture (nor another picture format the game's decoder reads)");
  LoadTexture(&texture, "Data/gone.png", false);
  EXPECT_STREQ(GetLoadFailureReason(), "Data/gone.png: no such file");

  TextMenu menu{};
  // The menu loader takes no path, so the name in the reason comes from the loader itself. Writing
  // that very file and loading again must then clear the reason.
  LoadCharacterMenu(&menu);
  EXPECT_STREQ(GetLoadFailureReason(), "Data/Title/Characters.mdf: no such file");
  WriteTestFile("Data/Title/Characters.mdf", std::string("SELECT^\r\n"));
  LoadCharacterMenu(&menu);
  EXPECT_EQ(GetLoadFailureReason(), nullptr);
  ReleaseTextMenu(&menu);
}

// The game keeps the reason to itself: loading broken files prints nothing.
TEST(LoadFailure, TheGamePrintsNothing) {
  DataFolder folder;
  WriteTestFile("Data/cut.tmf", MakeModelBytes(4, {0, 1, 2, 2, 1}));
  // Capturing starts after the fixture file is written, so only output from the loaders can count.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  TMF model;
  LoadModel(&model, "Data/cut.tmf");
  LoadModel(&model, "Data/none.tmf");
  LMF level;
  LoadLevelModel(&level, "Data/none.lmf");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Shows that the last load really was refused; without it, the silence could simply mean that
  // nothing had failed.
  EXPECT_NE(GetLoadFailureReason(), nullptr);
}
