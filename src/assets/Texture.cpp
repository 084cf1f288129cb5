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

void LoadTexture(Texture** slot, const char* path, bool mipmaps) {
  char buffer[PATH_BUFFER_SIZE];
  ClearLoadFailure();
  if (!PrepareDataPath(buffer, path)) {
    RefuseLoadWhole("the path is longer than 255 characters");
    NameLoadFailure(path);
    return;
  }
  // Only a regular file is decoded: a FIFO, a device or a folder reads as missing.
  FILE* file = OpenRegularFile(buffer);
  if (!file) {
    RefuseUnreadableFile(buffer);
    NameLoadFailure(buffer);
    return;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
  fclose(file);
  if (!pixels) {
    RefuseUndecodablePicture();
    NameLoadFailure(buffer);
    return;
  }

  Texture* texture = new Texture{nullptr, 0, width, height};
  *slot = texture;
  glGenTextures(1, &texture->id);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  // Asked for before the upload, so the GL derives the whole chain from level 0.
  if (mipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  stbi_image_free(pixels);
}
