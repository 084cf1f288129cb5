// Scratch folders, the build's run folder and small file helpers for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the system temp folder, made the working
// directory for the test's lifetime; removed with its contents afterwards.
class DataFolder {
 public:
  DataFolder();
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  // Absolute path of the folder, without a trailing '/'.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes bytes (or text) to path, creating missing parent folders.
void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteTestFile(const std::string& path, const std::string& text);

// A PNG of width x height pixels with the given channel count (rows top
// first), as bytes; empty when encoding fails.
std::vector<uint8_t> EncodeTestPng(int width, int height, int channels, const void* pixels);
// Writes such a PNG to path, creating missing parent folders; false on failure.
bool WriteTestPng(const std::string& path, int width, int height, int channels, const void* pixels);

// The build folder (absolute) and its run folder game/, which holds the
// baked default data and is where the game runs.
std::string GetBuildFolder();
std::string GetRunFolder();
