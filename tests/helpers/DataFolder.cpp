/*
 * Gives a test a scratch working directory for as long as a DataFolder lives, and writes small
 * files and PNG pictures. Text and pictures are first turned into bytes, and both end in the byte
 * version of WriteTestFile. The working directory belongs to the whole process, so relative paths
 * land in the scratch folder until the destructor restores the previous one.
 */
#include "DataFolder.h"

#include <unistd.h>

// stb's writer leaves struct fields to zero-initialisation, which -Wextra
// flags, and its static build leaves the writers unused here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

DataFolder::DataFolder() {
  previous_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "kelto-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern then holds the
  // real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

DataFolder::~DataFolder() {
  std::error_code ignored;
  // Step out before deleting the folder. The error_code overloads keep a failure here from
  // throwing out of the destructor.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void WriteTestFile(const std::string& path, const std::string& text) {
  WriteTestFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> EncodeTestPng(int width, int height, int channels, const void* pixels) {
  std::vector<uint8_t> png;
  auto append = [](void* context, void* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  };
  // The last argument is the row stride: rows are tightly packed, so 4 x 2 RGBA pixels take 16
  // bytes a row, 32 in all.
  if (!stbi_write_png_to_func(append, &png, width, height, channels, pixels, width * channels)) png.clear();
  return png;
}

bool WriteTestPng(const std::string& path, int width, int height, int channels, const void* pixels) {
  std::vector<uint8_t> png = EncodeTestPng(width, height, channels, pixels);
  if (png.empty()) return false;
  WriteTestFile(path, png);
  return true;
}

std::string GetBuildFolder() {
  // TestMain sets it from the build; a value set by hand wins.
  const char* dir = std::getenv("KELTO_BINARY_DIR");
  return fs::absolute(dir ? dir : ".").lexically_normal().string();
}

std::string GetRunFolder() { return GetBuildFolder() + "/game"; }
