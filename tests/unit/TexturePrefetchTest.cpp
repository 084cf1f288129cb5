// Decoding the start's pictures ahead: what a loader takes is what it would
// have decoded itself, once per listed file, and nothing is taken that it
// would have refused (the loader then reads the file and refuses it as ever).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "assets/Reader.h"
#include "assets/TexturePrefetch.h"
#include "mods/ModAPI.h"

namespace {

// The path a loader looks the picture up by: the data path, redirected.
std::string Redirected(const char* path) {
  char buffer[PATH_BUFFER_SIZE];
  EXPECT_TRUE(PrepareDataPath(buffer, path));
  return buffer;
}

struct Taken {
  uint8_t* pixels;
  int width, height;
};

Taken Take(const char* path) {
  Taken taken = {nullptr, -1, -1};
  taken.pixels = TakePrefetchedPicture(Redirected(path).c_str(), &taken.width, &taken.height);
  return taken;
}

// A width x height RGB picture whose pixel i has the values 3i, 3i + 1, 3i + 2.
void WriteRampPng(const std::string& path, int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t(i);
  ASSERT_TRUE(WriteTestPng(path, width, height, 3, rgb.data()));
}

// The ramp as LoadTexture decodes it: RGBA, alpha full.
void ExpectRamp(const Taken& taken, int width, int height) {
  ASSERT_NE(taken.pixels, nullptr);
  ASSERT_EQ(taken.width, width);
  ASSERT_EQ(taken.height, height);
  for (int i = 0; i < width * height; i++) {
    for (int c = 0; c < 3; c++) ASSERT_EQ(taken.pixels[4 * i + c], uint8_t(3 * i + c)) << i;
    ASSERT_EQ(taken.pixels[4 * i + 3], 255) << i;
  }
  stbi_image_free(taken.pixels);
}

}  // namespace

TEST(TexturePrefetch, EachListedPictureIsTakenOnceAndRefusedFilesAreLeftToTheLoader) {
  DataFolder folder;
  alarm(60);  // a decoder stuck on the FIFO would hang the test
  WriteRampPng("Data/a.png", 3, 2);
  WriteTestFile("Data/bad.png", std::string("\x89PNG\r\n\x1a\n not a picture"));
  ASSERT_EQ(mkfifo("Data/fifo.png", 0644), 0);
  const char* const list[] = {"Data/a.png", "Data/bad.png", "Data/fifo.png", "Data/missing.png", "Data/a.png"};
  StartTexturePrefetch(list, 5);

  ExpectRamp(Take("Data/a.png"), 3, 2);
  ExpectRamp(Take("Data/a.png"), 3, 2);  // listed twice
  for (const char* path : {"Data/a.png", "Data/bad.png", "Data/fifo.png", "Data/missing.png", "Data/unlisted.png"}) {
    Taken taken = Take(path);
    EXPECT_EQ(taken.pixels, nullptr) << path;
    EXPECT_EQ(taken.width, -1) << path;  // left as they were
  }
  EXPECT_EQ(EndTexturePrefetch(), 0);
  EXPECT_EQ(Take("Data/a.png").pixels, nullptr);  // ended: the loader decodes
  alarm(0);
}

TEST(TexturePrefetch, FollowsTheModsAndFreesWhatNobodyTook) {
  DataFolder folder;
  WriteRampPng("Data/a.png", 3, 2);
  WriteRampPng("Data/b.png", 2, 2);
  WriteRampPng("mods/M/Data/A.PNG", 4, 1);
  ModInfo mod;
  mod.active = true;
  mod.fileMap["data/a.png"] = folder.Path() + "/mods/M/Data/A.PNG";
  modList.push_back(mod);
  // The thread decodes in the list's order, so waiting for the last picture
  // waits for them all, and the count of what nobody took is known.
  const char* const list[] = {"Data/b.png", "Data/a.png"};
  StartTexturePrefetch(list, 2);
  StartTexturePrefetch(list, 1);         // one at a time: the first list holds
  ExpectRamp(Take("Data/a.png"), 4, 1);  // the mod's
  EXPECT_EQ(EndTexturePrefetch(), 1);    // b's, never taken
  EXPECT_EQ(EndTexturePrefetch(), 0);

  // Ended, it starts again.
  StartTexturePrefetch(list, 1);
  ExpectRamp(Take("Data/b.png"), 2, 2);
  EXPECT_EQ(EndTexturePrefetch(), 0);
}

TEST(TexturePrefetch, HoldsLittleMoreThanItsLimitAndNeverKeepsALoaderWaiting) {
  DataFolder folder;
  alarm(60);  // a loader and the thread waiting on each other would hang the test
  WriteRampPng("Data/a.png", 3, 2);
  WriteRampPng("Data/b.png", 2, 2);
  WriteRampPng("Data/c.png", 1, 2);
  const char* const list[] = {"Data/a.png", "Data/b.png", "Data/c.png"};
  // One byte of room: after a, the thread waits for a to be taken, so c,
  // asked for first, would never come; its loader is let go to read c itself.
  StartTexturePrefetch(list, 3, 1);
  EXPECT_EQ(Take("Data/c.png").pixels, nullptr);
  ExpectRamp(Take("Data/a.png"), 3, 2);
  ExpectRamp(Take("Data/b.png"), 2, 2);
  EXPECT_EQ(EndTexturePrefetch(), 0);  // c, let go, was not decoded
  alarm(0);
}

TEST(TexturePrefetch, AProcessThatExitsBeforeTheEndKeepsItsExitStatus) {
  DataFolder folder;
  WriteRampPng("Data/a.png", 3, 2);
  const char* const list[] = {"Data/a.png", "Data/a.png", "Data/a.png"};
  // As when Xlib exits on a lost display while the window is being made.
  EXPECT_EXIT(
      {
        StartTexturePrefetch(list, 3);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}
