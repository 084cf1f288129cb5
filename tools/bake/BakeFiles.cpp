// File helpers shared by the bake steps.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include "Bake.h"

// Creates each prefix that ends before a slash: "out/Data/a.png" makes "out", then "out/Data",
// never the file name itself.
bool MakeParentDirs(const std::string& path) {
  for (size_t i = 1; i < path.size(); i++) {
    if (path[i] != '/') continue;
    std::string dir = path.substr(0, i);
    // EEXIST is accepted so that later files can share a directory.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  if (!MakeParentDirs(path)) return false;
  // Rows must be tightly packed, four bytes a pixel.
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
  if (!MakeParentDirs(path)) return false;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // counts too.
  return fclose(file) == 0 && ok;
}
