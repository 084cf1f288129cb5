// Why the last data file was refused. The loaders record it at every point
// where they refuse a file; the game never shows it, tools print it. The text
// is kept in one fixed buffer: a reason is a line, never a report.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "assets/Reader.h"
#include "mods/ModAPI.h"

namespace {

// Room for a 255-character path, ": byte N: " and a rule of a line or two.
char FailureText[640];
bool Failed = false;
long FailureOffset = -1;

// Records "byte OFFSET: RULE" (or RULE alone for an offset of -1).
void RecordFailure(long offset, const char* format, va_list args) {
  int used = 0;
  if (offset >= 0) used = std::snprintf(FailureText, sizeof FailureText, "byte %ld: ", offset);
  std::vsnprintf(FailureText + used, sizeof FailureText - used, format, args);
  FailureOffset = offset;
  Failed = true;
}

}  // namespace

const char* GetLoadFailureReason() { return Failed ? FailureText : nullptr; }

long GetLoadFailureOffset() { return Failed ? FailureOffset : -1; }

void ClearLoadFailure() {
  Failed = false;
  FailureOffset = -1;
  FailureText[0] = '\0';
}

bool RefuseLoad(size_t offset, const char* format, ...) {
  va_list args;
  va_start(args, format);
  RecordFailure(offset > LONG_MAX ? LONG_MAX : static_cast<long>(offset), format, args);
  va_end(args);
  return false;
}

bool RefuseLoadWhole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  RecordFailure(-1, format, args);
  va_end(args);
  return false;
}

// Appends text to FailureText at *used, cutting what does not fit.
static void AppendFailureText(size_t* used, const char* text) {
  const size_t room = sizeof FailureText - 1 - *used;
  const size_t length = strnlen(text, room);
  std::memcpy(FailureText + *used, text, length);
  *used += length;
  FailureText[*used] = '\0';
}

void NameLoadFailure(const char* file) {
  if (!Failed) return;
  char rule[sizeof FailureText];
  std::memcpy(rule, FailureText, sizeof rule);
  // A reason too long for the buffer is cut, which leaves it a reason.
  size_t used = 0;
  AppendFailureText(&used, file);
  AppendFailureText(&used, ": ");
  AppendFailureText(&used, rule);
}

void RefuseUnreadableFile(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      RefuseLoadWhole("no such file");
    } else {
      RefuseLoadWhole("cannot be read (%s)", std::strerror(errno));
    }
  } else if (S_ISDIR(info.st_mode)) {
    RefuseLoadWhole("is a folder, not a file");
  } else if (!S_ISREG(info.st_mode)) {
    RefuseLoadWhole("is not a plain file (a device, pipe or socket): the game reads only plain files");
  } else if (access(path, R_OK) != 0) {
    RefuseLoadWhole("cannot be read (%s)", std::strerror(errno));
  } else if (info.st_size >= INT32_MAX) {
    RefuseLoadWhole("is 2 GB or larger, more than the game reads");
  } else {
    RefuseLoadWhole("cannot be read");
  }
}

bool LoadDataFile(FileInfo* info, const char* path, char* opened) {
  ClearLoadFailure();
  LoadFile(info, path);
  if (!PrepareDataPath(opened, path)) {
    RefuseLoadWhole("the path is longer than %d characters", MOD_PATH_MAX);
    NameLoadFailure(path);
    return false;
  }
  if (info->data) return true;
  RefuseUnreadableFile(opened);
  NameLoadFailure(opened);
  return false;
}
