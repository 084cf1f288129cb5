// Scratch folders and small file helpers for the data-file tests.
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
