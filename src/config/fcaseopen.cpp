/*
 * Finds files whose letter case on disk differs from the path asked for. casepath rebuilds the
 * path one directory at a time from the names readdir lists. fcaseopen turns to it only after a
 * plain fopen fails, while casechdir goes through it every time.
 */
#include "config/fcaseopen.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

int casepath(const char* path, char* resolved) {
  size_t length = std::strlen(path);
  char* copy = new char[length + 1];
  std::memcpy(copy, path, length + 1);

  char* rest = copy;
  size_t used = 0;
  DIR* dir;
  if (copy[0] == '/') {
    dir = opendir("/");
    // The loop writes a slash before each component, so the leading one is skipped here.
    ++rest;
  } else {
    dir = opendir(".");
    resolved[used++] = '.';
  }
  resolved[used] = '\0';

  // Walk the components; consecutive separators give empty components,
  // which match nothing.
  int result = 1;
  for (;;) {
    char* slash = std::strchr(rest, '/');
    if (slash) *slash = '\0';
    bool last = slash == nullptr;
    // Null here also means that the previous component matched something that would not open as a
    // directory.
    if (!dir) {
      result = 0;
      break;
    }
    resolved[used++] = '/';
    resolved[used] = '\0';

    const char* match = nullptr;
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(rest, entry->d_name) == 0) {
        match = entry->d_name;
        break;
      }
    }
    if (match) {
      // A case-insensitive match has the same length as the component.
      size_t n = std::strlen(match);
      // Copied before closedir, because match points into the open directory's entry.
      std::memcpy(resolved + used, match, n + 1);
      used += n;
      closedir(dir);
      dir = opendir(resolved);  // fails harmlessly when the entry is a file
    } else {
      size_t n = std::strlen(rest);
      std::memcpy(resolved + used, rest, n + 1);
      used += n;
      closedir(dir);
      dir = nullptr;
      result = last ? 1 : 0;
      // Ends the walk even in mid-path, where result is already 0.
      last = true;
    }
    if (last) break;
    rest = slash + 1;
  }
  if (dir) closedir(dir);
  delete[] copy;
  return result;
}

FILE* fcaseopen(const char* path, const char* mode) {
  FILE* file = std::fopen(path, mode);
  if (file) return file;
  // "a/b" becomes "./a/b", 6 bytes with its terminator.
  char* resolved = new char[std::strlen(path) + 3];
  if (casepath(path, resolved)) file = std::fopen(resolved, mode);
  delete[] resolved;
  return file;
}

void casechdir(const char* path) {
  char* resolved = new char[std::strlen(path) + 3];
  if (casepath(path, resolved)) {
    (void)!chdir(resolved);
  } else {
    errno = ENOENT;
  }
  delete[] resolved;
}
