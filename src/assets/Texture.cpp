// The texture loader: PNG through stb_image, uploaded as an RGBA GL texture.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "assets/Reader.h"
#include "config/RegularFile.h"

void LoadTexture(Texture** slot, const char* path, bool mipmaps) {
  char buffer[PATH_BUFFER_SIZE];
  if (!PrepareDataPath(buffer, path)) return;
  // Only a regular file is decoded: a FIFO, a device or a folder reads as missing.
  FILE* file = OpenRegularFile(buffer);
  if (!file) return;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
  fclose(file);
  if (!pixels) return;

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
