#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "DataFolder.h"
#include "GLWindow.h"
#include "core/KeltoEngine.h"
#include "platform/Drawing.h"

namespace {

// Writes a small grey RGBA PNG of the given size, creating its folders.
void WriteGreyPng(const std::string& path, int width, int height) {
  std::string pixels(width * height * 4, '\x7f');
  ASSERT_TRUE(WriteTestPng(path, width, height, 4, pixels.data())) << path;
}

TEST(InitScreenTextures, LoadsTheFourStartUpTexturesWithoutMipmaps) {
  char pattern[] = "/tmp/kelto-gl-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(pattern);
  WriteGreyPng("Data/Levels/TestZone/BG.png", 8, 4);
  WriteGreyPng("Data/Characters/Dravo.png", 4, 8);
  WriteGreyPng("Data/Title/Logo.png", 16, 2);
  // No shadow file: its slot stays empty and the rest still load.

  ASSERT_TRUE(OpenTestGLWindow());
  ASSERT_TRUE(InitScreen());
  const struct {
    Texture* slot;
    int width, height;
  } loaded[] = {{BGTexture, 8, 4}, {DravoTexture, 4, 8}, {LogoTexture, 16, 2}};
  for (const auto& c : loaded) {
    ASSERT_NE(c.slot, nullptr);
    EXPECT_EQ(c.slot->width, c.width);
    EXPECT_EQ(c.slot->height, c.height);
    EXPECT_TRUE(glIsTexture(c.slot->id));
    glBindTexture(GL_TEXTURE_2D, c.slot->id);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
  }
  EXPECT_EQ(ShadowTexture, nullptr);

  // Shut-down empties every slot; the context goes with it.
  ReleaseGraphicsAPI();
  EXPECT_EQ(BGTexture, nullptr);
  EXPECT_EQ(DravoTexture, nullptr);
  EXPECT_EQ(LogoTexture, nullptr);
  EXPECT_EQ(GLContext, nullptr);
  Window = nullptr;  // SDL_Quit took the window with it

  std::filesystem::current_path(old);
  std::filesystem::remove_all(pattern);
}

}  // namespace
