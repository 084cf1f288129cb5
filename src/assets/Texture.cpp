// The texture loader: PNG through stb_image, uploaded as an RGBA GL texture.
// stb_image's own messages for what it cannot decode are the long forms
// ("Corrupt PNG"), which the failure reason quotes.
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstring>

#include "assets/Reader.h"
#include "assets/TexturePrefetch.h"
#include "config/RegularFile.h"

// Records why stb_image gave no pixels for bytes it did get to read.
static void RefuseUndecodablePicture() {
  const char* why = stbi_failure_reason();
  if (why && std::strstr(why, "known type")) {
    RefuseLoadWhole("is not a PNG picture (nor another picture format the game's decoder reads)");
  } else {
    RefuseLoadWhole("cannot be decoded as a picture (%s)", why ? why : "no reason given");
  }
}

bool ReadTexture(const uint8_t* data, size_t length, int* width, int* height) {
  ClearLoadFailure();
  *width = *height = 0;
  if (length > INT_MAX) return RefuseLoadWhole("is 2 GB or larger, more than the game reads");
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(length), width, height, &channels, 4);
  if (!pixels) {
    RefuseUndecodablePicture();
    return false;
  }
  stbi_image_free(pixels);
  return true;
}

static bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Uploads levels 1 and on of a power-of-two picture, each halving the one
// before in place: every 2 x 2 block becomes the rounded mean of its two
// rounded row means, the same arithmetic as the GL's own generation here
// (a linear blit), so the chain is the same to the byte. Building it here
// spares the GL from compiling a blit program at start-up, which took longer
// than all the level textures together.
// Halves one width x height level in place into the next level's texels.
static void HalveLevel(int width, int height, uint8_t* pixels) {
  int halfWidth = width > 1 ? width / 2 : 1, halfHeight = height > 1 ? height / 2 : 1;
  int stepX = width > 1 ? 4 : 0, stepY = height > 1 ? 4 * width : 0;
  // Each output texel lies at or before the texels it reads, so the
  // halving may overwrite the level it reads from as it goes.
  for (int y = 0; y < halfHeight; y++) {
    const uint8_t* row = pixels + (size_t)(height > 1 ? 2 * y : y) * width * 4;
    uint8_t* out = pixels + (size_t)y * halfWidth * 4;
    for (int x = 0; x < halfWidth; x++, out += 4) {
      const uint8_t* a = row + (size_t)(width > 1 ? 2 * x : x) * 4;
      for (int c = 0; c < 4; c++) {
        int top = (a[c] + a[c + stepX] + 1) >> 1;
        int bottom = (a[c + stepY] + a[c + stepY + stepX] + 1) >> 1;
        out[c] = (uint8_t)((top + bottom + 1) >> 1);
      }
    }
  }
}

static void UploadMipmapChain(int width, int height, uint8_t* pixels) {
  for (int level = 1; width > 1 || height > 1; level++) {
    HalveLevel(width, height, pixels);
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
}

uint8_t* DecodePictureFile(const char* path, int* width, int* height, bool* opened) {
  // Only a regular file is decoded: a FIFO, a device or a folder reads as missing.
  FILE* file = OpenRegularFile(path);
  *opened = file != nullptr;
  if (!file) return nullptr;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_file(file, width, height, &channels, 4);
  fclose(file);
  return pixels;
}

void LoadTexture(Texture** slot, const char* path, bool mipmaps) {
  char buffer[PATH_BUFFER_SIZE];
  ClearLoadFailure();
  if (!PrepareDataPath(buffer, path)) {
    RefuseLoadWhole("the path is longer than 255 characters");
    NameLoadFailure(path);
    return;
  }
  // The start's pictures may have been decoded already, on another core.
  int width = 0, height = 0;
  stbi_uc* pixels = TakePrefetchedPicture(buffer, &width, &height);
  bool opened = true;
  if (!pixels) pixels = DecodePictureFile(buffer, &width, &height, &opened);
  if (!pixels) {
    if (opened)
      RefuseUndecodablePicture();
    else
      RefuseUnreadableFile(buffer);
    NameLoadFailure(buffer);
    return;
  }

  Texture* texture = new Texture{nullptr, 0, width, height};
  *slot = texture;
  glGenTextures(1, &texture->id);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  // Other sizes are left to the GL, asked for before the upload so that it
  // derives the whole chain from level 0.
  bool chainHere = mipmaps && IsPowerOfTwo(width) && IsPowerOfTwo(height);
  if (mipmaps && !chainHere) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  if (chainHere) UploadMipmapChain(width, height, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  stbi_image_free(pixels);
}
