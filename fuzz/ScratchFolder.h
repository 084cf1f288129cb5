// For targets whose reader opens a fixed relative path: the process moves
// into a fresh folder under /tmp at start-up and removes it at exit, so each
// input can be written where the reader looks. Since the working folder
// changes, scripts/fuzz passes libFuzzer absolute corpus and artifact paths.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& ScratchFolderPath() {
  static std::string path;
  return path;
}

inline void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolderPath(), ignored);
}

// Creates the folder (and the subfolder, if any) and makes it the working
// folder; exits when it cannot, as no input could be tried. A target that
// writes many files per input may ask for a memory file system as parent
// (/dev/shm, where syncing a file costs nothing); /tmp when there is none.
inline void EnterScratchFolder(const char* subfolder, bool inMemory = false) {
  std::error_code ignored;
  std::string parent = inMemory && std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
  std::string pattern = parent + "/kelto-fuzz-XXXXXX";
  char* path = &pattern[0];
  if (!mkdtemp(path) || chdir(path) != 0) {
    perror("kelto fuzz: scratch folder");
    exit(1);
  }
  ScratchFolderPath() = path;
  atexit(RemoveScratchFolder);
  std::error_code error;
  if (subfolder) std::filesystem::create_directories(subfolder, error);
  if (error) {
    fprintf(stderr, "kelto fuzz: cannot create %s\n", subfolder);
    exit(1);
  }
}

// Replaces the file at path with exactly these bytes; false when it cannot.
inline bool WriteScratchFile(const char* path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  bool good = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && good;
}
