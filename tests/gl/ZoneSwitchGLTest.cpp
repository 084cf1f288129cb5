// Switching zones with a real GL context: the old level's six textures are
// deleted as the new ones are uploaded, and a thousand switches leave
// neither GL textures nor memory behind.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "DataFixtures.h"
#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "platform/Drawing.h"
#include "world/Level.h"
#include "world/Zone.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t GetAllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

int CountLiveTextures() {
  int live = 0;
  for (GLuint name = 1; name <= 256; ++name) live += glIsTexture(name) ? 1 : 0;
  return live;
}

// A zone folder with a flat level for act 1 and six small pictures of one grey.
void WriteZone(const std::string& folder, int cells, uint8_t grey) {
  WriteTestFile("Data/Levels/" + folder + "/Act1.lmf", GetLevelBytes(MakeFlatLevel(cells, cells, -50, -50)));
  std::vector<uint8_t> pixels(8 * 8 * 4, grey);
  for (int i = 1; i <= 6; i++)
    ASSERT_TRUE(WriteTestPng("Data/Levels/" + folder + "/Lev0" + std::to_string(i) + ".png", 8, 8, 4, pixels.data()));
}

class ZoneSwitchGLTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenTestGLWindow(64, 64)) << SDL_GetError(); }
  void TearDown() override { CloseTestGLWindow(); }
  DataFolder folder_;
};

TEST_F(ZoneSwitchGLTest, TheOldTexturesGoAndTheNewOnesCome) {
  WriteZone("TestZone", 2, 10);
  WriteZone("Second", 3, 200);
  LoadLevelAssets();
  ASSERT_NE(LevelTexture[0], nullptr);
  int live = CountLiveTextures();
  ASSERT_TRUE(SwitchZone("Second", "1"));
  ASSERT_NE(LevelTexture[0], nullptr);
  EXPECT_EQ(CountLiveTextures(), live) << "six deleted, six made";
  // The new pictures are in the slots.
  std::vector<uint8_t> texels(8 * 8 * 4);
  glBindTexture(GL_TEXTURE_2D, LevelTexture[5]->id);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[0], 200);
  EXPECT_EQ(LevelModel.columns, 3);
  ReleaseLoadedLevel();
  EXPECT_EQ(CountLiveTextures(), live - 6);
}

TEST_F(ZoneSwitchGLTest, AThousandSwitchesLeaveNoGrowth) {
  WriteZone("TestZone", 2, 10);
  WriteZone("Second", 3, 200);
  LoadLevelAssets();
  for (int i = 0; i < 20; i++) ASSERT_TRUE(SwitchZone(i % 2 ? "TestZone" : "Second", "1"));
  size_t settled = GetAllocatedBytes();
  int stillLive = 0;
  for (int i = 0; i < 1000; i++) {
    GLuint old[6];
    for (int t = 0; t < 6; t++) old[t] = LevelTexture[t]->id;
    ASSERT_TRUE(SwitchZone(i % 2 ? "TestZone" : "Second", "1"));
    // A name the GL hands out again is one of the new six; any other must be gone.
    for (GLuint name : old) {
      bool reused = false;
      for (int t = 0; t < 6; t++) reused |= LevelTexture[t]->id == name;
      stillLive += !reused && glIsTexture(name);
    }
  }
  EXPECT_EQ(stillLive, 0) << "textures of a released level are still in the GL";
  size_t after = GetAllocatedBytes();
  EXPECT_LE(after, settled + 64 * 1024) << "grew by " << after - settled << " bytes over 1,000 switches";
  ReleaseLoadedLevel();
}

}  // namespace
