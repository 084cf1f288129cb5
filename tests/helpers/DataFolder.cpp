#include "DataFolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

DataFolder::DataFolder() {
  previous_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "kelto-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

DataFolder::~DataFolder() {
  std::error_code ignored;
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
