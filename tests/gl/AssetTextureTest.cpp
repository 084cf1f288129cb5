// Texture loading and the asset sets against a real GL context.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "GLWindow.h"
#include "assets/Reader.h"
#include "assets/TexturePrefetch.h"
#include "assets/Writer.h"
#include "mods/ModAPI.h"
#include "platform/Drawing.h"
#include "world/Level.h"

namespace {

// A hidden window with a current GL context, in a fresh data folder.
class AssetGLTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenTestGLWindow(64, 64)) << SDL_GetError(); }
  void TearDown() override { CloseTestGLWindow(); }

  DataFolder folder_;
};

// Writes a width x height PNG with the given channel count, every pixel value.
void WritePng(const std::string& path, int width, int height, int channels, uint8_t value) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::vector<uint8_t> pixels(size_t(width) * height * channels, value);
  ASSERT_TRUE(WriteTestPng(path, width, height, channels, pixels.data()));
}

// How many of the first names the GL hands out are live textures.
int CountLiveTextures() {
  int live = 0;
  for (GLuint name = 1; name <= 256; ++name) live += glIsTexture(name) ? 1 : 0;
  return live;
}

GLint GetTextureInt(GLenum parameter) {
  GLint value = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

GLint GetLevelWidth(int level) {
  GLint width = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
  return width;
}

}  // namespace

TEST_F(AssetGLTest, GreyAndRgbPngsUploadAsOpaqueRgba) {
  WritePng("Data/grey.png", 4, 2, 1, 0x80);
  WritePng("Data/rgb.png", 2, 2, 3, 0x40);
  for (const char* path : {"Data/grey.png", "Data/rgb.png"}) {
    Texture* texture = nullptr;
    LoadTexture(&texture, path, false);
    ASSERT_NE(texture, nullptr) << path;
    EXPECT_EQ(texture->reserved, nullptr);
    ASSERT_NE(texture->id, 0u);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA) << path;
    std::vector<uint8_t> pixels(size_t(texture->width) * texture->height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint8_t grey = std::strcmp(path, "Data/grey.png") == 0 ? 0x80 : 0x40;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      EXPECT_EQ(pixels[i], grey);
      EXPECT_EQ(pixels[i + 1], grey);
      EXPECT_EQ(pixels[i + 2], grey);
      EXPECT_EQ(pixels[i + 3], 255) << path;
    }
    texture->Release();
    delete texture;
  }
}

TEST_F(AssetGLTest, MipmapsGiveAFullChainAndTheMipmapFilter) {
  WritePng("Data/tex.png", 8, 4, 4, 0x20);
  Texture* plain = nullptr;
  Texture* mipmapped = nullptr;
  LoadTexture(&plain, "Data/tex.png", false);
  LoadTexture(&mipmapped, "Data/tex.png", true);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(mipmapped, nullptr);
  EXPECT_EQ(plain->width, 8);
  EXPECT_EQ(plain->height, 4);

  glBindTexture(GL_TEXTURE_2D, mipmapped->id);
  EXPECT_EQ(GetTextureInt(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(GetTextureInt(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  for (int level = 0; level <= 3; ++level) EXPECT_EQ(GetLevelWidth(level), 8 >> level) << level;

  glBindTexture(GL_TEXTURE_2D, plain->id);
  EXPECT_EQ(GetTextureInt(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(GetTextureInt(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(GetLevelWidth(0), 8);
  EXPECT_EQ(GetLevelWidth(1), 0);  // a single level, complete without mipmaps
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (Texture* t : {plain, mipmapped}) {
    t->Release();
    delete t;
  }
}

// The mipmap chain a loaded texture gets is, level for level and byte for
// byte, the one the GL builds itself from the same picture: for sizes whose
// chain is built on loading (powers of two, square or not, down to one texel
// wide) and for those left to the GL. The pictures are noise in every
// channel, alpha included, so any difference in rounding shows.
TEST_F(AssetGLTest, MipmapChainIsTheGLsOwn) {
  const int sizes[][2] = {{256, 256}, {64, 16}, {16, 64}, {1, 32}, {8, 1}, {2, 2}, {1, 1}, {12, 8}, {5, 3}};
  uint32_t seed = 12345;
  for (const auto& size : sizes) {
    int width = size[0], height = size[1];
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    for (uint8_t& p : pixels) {
      seed = seed * 1664525u + 1013904223u;
      p = (uint8_t)(seed >> 24);
    }
    ASSERT_TRUE(WriteTestPng("Data/noise.png", width, height, 4, pixels.data()));
    Texture* loaded = nullptr;
    LoadTexture(&loaded, "Data/noise.png", true);
    ASSERT_NE(loaded, nullptr);

    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    for (int level = 0;; level++) {
      glBindTexture(GL_TEXTURE_2D, own);
      GLint w = GetLevelWidth(level);
      glBindTexture(GL_TEXTURE_2D, loaded->id);
      ASSERT_EQ(GetLevelWidth(level), w) << "level " << level;
      if (w <= 0) break;
      GLint h = -1;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
      std::vector<uint8_t> mine((size_t)w * h * 4), theirs((size_t)w * h * 4);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, mine.data());
      glBindTexture(GL_TEXTURE_2D, own);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
      EXPECT_TRUE(mine == theirs) << "level " << level << " differs";
    }
    glDeleteTextures(1, &own);
    loaded->Release();
    delete loaded;
  }
}

TEST_F(AssetGLTest, MissingOrUndecodableFileCreatesNothing) {
  WriteTestFile("Data/broken.png", "not a picture");
  Texture* slot = nullptr;
  LoadTexture(&slot, "Data/none.png", false);
  LoadTexture(&slot, "Data/broken.png", true);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(CountLiveTextures(), 0);

  // A failed load keeps whatever the slot held.
  Texture kept{nullptr, 0, 1, 1};
  slot = &kept;
  LoadTexture(&slot, "Data/none.png", false);
  EXPECT_EQ(slot, &kept);
}

TEST_F(AssetGLTest, ReleasingEmptiesSlotsAndEmptySlotsStayQuiet) {
  ReleaseCharacterUITexture(0);  // empty: nothing happens
  EXPECT_EQ(CharacterUITexture[0], nullptr);
  WritePng("Data/ui.png", 2, 2, 4, 0x10);
  LoadTexture(&CharacterUITexture[3], "Data/ui.png", false);
  ASSERT_NE(CharacterUITexture[3], nullptr);
  GLuint id = CharacterUITexture[3]->id;
  EXPECT_TRUE(glIsTexture(id));
  ReleaseCharacterUITexture(3);
  EXPECT_EQ(CharacterUITexture[3], nullptr);
  EXPECT_FALSE(glIsTexture(id));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AssetGLTest, FontReloadReleasesTheTextureItReplaces) {
  WritePng("Data/Title/MText.png", 16, 16, 4, 0xFF);
  std::set<GLuint> names;
  for (int i = 0; i < 1000; ++i) {
    LoadFontAssets();
    ASSERT_NE(FontTexture, nullptr);
    names.insert(FontTexture->id);
  }
  int live = 0;
  for (GLuint name : names) live += glIsTexture(name) ? 1 : 0;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(FontTexture->width, 16);

  // A reload that finds no font keeps the one in use.
  Texture* before = FontTexture;
  std::filesystem::remove("Data/Title/MText.png");
  LoadFontAssets();
  EXPECT_EQ(FontTexture, before);
  EXPECT_TRUE(glIsTexture(FontTexture->id));
  ReleaseModelSurfaces();  // the record is freed with the slot
}

TEST_F(AssetGLTest, AssetSetsFillEveryGlobal) {
  VertexNormal v[3] = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}};
  uint16_t idx[3] = {0, 1, 2};
  TMF triangle{v, 3, idx, 3};
  for (const char* path :
       {"Data/Title/Logo.tmf", "Data/Levels/TestZone/BG.tmf", "Data/Characters/Dravo.tmf", "Data/Characters/Ball.tmf",
        "Data/Objects/General/Ring.tmf", "Data/Objects/General/Spring.tmf"}) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(WriteModelFile(&triangle, path));
  }
  AnimationSource ani;
  ani.keyFrameCount = 1;
  ani.nodes.push_back(AnimationNodeSource{"Body", {0, 0, 0}, {0, 1, 2}, {10, 20, 30}});
  ani.skinList = {SKIN_SINGLE_MODE, 0};
  for (int i = 0; i < 6; ++i) ani.animations.push_back(AnimationEntrySource{"A", 24, 0, {0}});
  ASSERT_TRUE(WriteAnimationFile(&ani, "Data/Characters/Dravo.ani"));
  LevelSource level;
  level.layerCount = 2;
  level.layerTexture[1] = 5;
  level.rows = level.columns = 1;
  level.blocks.resize(2);
  ASSERT_TRUE(WriteLevelModelFile(&level, "Data/Levels/TestZone/Act1.lmf"));
  WritePng("Data/Objects/General/Ring.png", 2, 2, 4, 1);
  WritePng("Data/Objects/General/Spring.png", 4, 4, 4, 1);
  // No sparkle picture: that slot stays empty.
  for (int i = 1; i <= 6; ++i) WritePng("Data/Levels/TestZone/Lev0" + std::to_string(i) + ".png", 4, 4, 3, 9);
  // A mod replaces the ring's picture, and only it, whatever the letter case.
  WritePng("mods/M/Data/Objects/General/RING.PNG", 8, 8, 4, 2);
  ModInfo mod;
  mod.active = true;
  mod.fileMap["data/objects/general/ring.png"] = folder_.Path() + "/mods/M/Data/Objects/General/RING.PNG";
  modList.push_back(mod);

  LoadObjectAssets();
  LoadLevelAssets();
  for (TMF* model :
       {&LogoModel, &BGModel, &DravoBaseModel, &DravoModel, &BallModel, &ObjectModel[0], &ObjectModel[1]}) {
    EXPECT_EQ(model->indexCount, 3);
  }
  EXPECT_NE(DravoBaseModel.vertices, DravoModel.vertices);  // two copies: one is re-skinned
  EXPECT_EQ(DravoAni.nodes[0].vertexCount, 3);
  EXPECT_EQ(DravoAni.animation, 5);
  EXPECT_EQ(DravoAni.nextAnimation, 5);
  EXPECT_EQ(DravoAni.frame, 0);
  EXPECT_EQ(DravoAni.nextFrame, 0);
  EXPECT_EQ(DravoAni.frameTimer, 0);
  ASSERT_NE(ObjectTexture[0], nullptr);
  EXPECT_EQ(ObjectTexture[0]->width, 8);  // the mod's
  ASSERT_NE(ObjectTexture[1], nullptr);
  EXPECT_EQ(ObjectTexture[1]->width, 4);  // the game's
  EXPECT_EQ(SparkleTexture, nullptr);

  EXPECT_EQ(LevelModel.rows, 1);
  EXPECT_EQ(LevelModel.layerTexture[1], 5);
  ASSERT_NE(LCollision, nullptr);
  for (int i = 0; i < 10; ++i) {
    if (i >= 6) {
      EXPECT_EQ(LevelTexture[i], nullptr);
      continue;
    }
    ASSERT_NE(LevelTexture[i], nullptr) << i;
    glBindTexture(GL_TEXTURE_2D, LevelTexture[i]->id);
    EXPECT_EQ(GetTextureInt(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR) << i;
  }
  glBindTexture(GL_TEXTURE_2D, ObjectTexture[1]->id);
  EXPECT_EQ(GetTextureInt(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

  // The game keeps its assets for the whole run; the test hands them back.
  for (TMF* model :
       {&LogoModel, &BGModel, &DravoBaseModel, &DravoModel, &BallModel, &ObjectModel[0], &ObjectModel[1]}) {
    ReleaseModel(model);
  }
  ReleaseAnimation(&DravoAni);
  ReleaseLevelModel(&LevelModel);
}

// The pictures decoded ahead are the ones a start loads: with every file gone
// once they are decoded, the start's loads still fill every slot from them,
// and none is left over.
TEST_F(AssetGLTest, StartPicturesAreWhatAStartLoads) {
  const struct {
    const char* path;
    Texture** slot;
  } loads[] = {
      {"Data/Levels/TestZone/BG.png", &BGTexture},
      {"Data/Characters/Dravo.png", &DravoTexture},
      {"Data/Title/Logo.png", &LogoTexture},
      {"Data/Objects/Shadow.png", &ShadowTexture},
      {"Data/Objects/General/Ring.png", &ObjectTexture[0]},
      {"Data/Objects/General/Spring.png", &ObjectTexture[1]},
      {"Data/Objects/General/Sparkle.png", &SparkleTexture},
      {"Data/Levels/TestZone/Lev01.png", &LevelTexture[0]},
      {"Data/Levels/TestZone/Lev02.png", &LevelTexture[1]},
      {"Data/Levels/TestZone/Lev03.png", &LevelTexture[2]},
      {"Data/Levels/TestZone/Lev04.png", &LevelTexture[3]},
      {"Data/Levels/TestZone/Lev05.png", &LevelTexture[4]},
      {"Data/Levels/TestZone/Lev06.png", &LevelTexture[5]},
      {"Data/Title/MText.png", &FontTexture},
  };
  const int count = sizeof loads / sizeof loads[0];
  for (int i = 0; i < count; i++) WritePng(loads[i].path, 1 << (i % 5), 1 + i, 4, 7);
  WritePng("Data/last.png", 1, 1, 4, 7);
  // The thread decodes in the list's order: once the picture after the
  // start's is ready, all of the start's are.
  std::vector<const char*> list(START_PICTURES, START_PICTURES + START_PICTURE_COUNT);
  list.push_back("Data/last.png");
  StartTexturePrefetch(list.data(), (int)list.size());
  int width = 0, height = 0;
  uint8_t* last = TakePrefetchedPicture("Data/last.png", &width, &height);
  ASSERT_NE(last, nullptr);
  stbi_image_free(last);
  for (const auto& load : loads) std::filesystem::remove(load.path);

  ASSERT_TRUE(InitScreen());
  LoadObjectAssets();
  LoadLevelAssets();
  LoadFontAssets();
  for (int i = 0; i < count; i++) {
    ASSERT_NE(*loads[i].slot, nullptr) << loads[i].path;
    EXPECT_EQ((*loads[i].slot)->width, 1 << (i % 5)) << loads[i].path;
    EXPECT_EQ((*loads[i].slot)->height, 1 + i) << loads[i].path;
  }
  EXPECT_EQ(EndTexturePrefetch(), 0);
}
