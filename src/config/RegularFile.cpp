// A FIFO in a data file's place would block the game forever on open or
// read, and a device such as /dev/zero would feed it endless bytes. So the
// path is checked first (stat opens nothing, so a device's open has no side
// effects), then opened without blocking and checked again on the open file,
// in case the path was swapped between the two looks.
#include "config/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FILE* Refuse(FileState* state, FileState why) {
  if (state) *state = why;
  return nullptr;
}

// Nothing at the path, as opposed to something that cannot be read.
bool IsMissingError(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

FILE* OpenRegularFile(const char* path, FileState* state) {
  struct stat info;
  if (stat(path, &info) != 0) return Refuse(state, IsMissingError(errno) ? FILE_MISSING : FILE_UNUSABLE);
  if (!S_ISREG(info.st_mode)) return Refuse(state, FILE_UNUSABLE);

  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(state, IsMissingError(errno) ? FILE_MISSING : FILE_UNUSABLE);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Refuse(state, FILE_UNUSABLE);
  }
  // Reads of a regular file never wait anyway; the flag is dropped so the
  // stream behaves exactly as one from fopen.
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    return Refuse(state, FILE_UNUSABLE);
  }
  if (state) *state = FILE_REGULAR;
  return file;
}
