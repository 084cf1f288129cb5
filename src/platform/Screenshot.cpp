// Screenshots. The picture is read from the back buffer just before it is
// presented, so it is exactly the frame the player sees, bars and frame
// counter included. A name is claimed with an exclusive create, so two
// pictures in one second, or a file already there, are never overwritten.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/Screenshot.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "config/Userdata.h"
#include "core/KeltoEngine.h"

bool ScreenshotRequested = false;

// Tries "-2" up to this before giving up: far more pictures than one second holds.
static const int MAX_SAME_SECOND = 1000;

void RequestScreenshot() { ScreenshotRequested = true; }

FILE* CreateScreenshotFile(const char* folder, time_t when, char* path, size_t size) {
  struct tm local;
  if (!localtime_r(&when, &local)) return nullptr;
  char stamp[32];
  strftime(stamp, sizeof(stamp), "%Y-%m-%d_%H-%M-%S", &local);
  for (int n = 1; n <= MAX_SAME_SECOND; n++) {
    int length = n == 1 ? snprintf(path, size, "%s/%s.png", folder, stamp)
                        : snprintf(path, size, "%s/%s-%d.png", folder, stamp, n);
    if (length < 0 || (size_t)length >= size) return nullptr;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      FILE* file = fdopen(fd, "wb");
      if (!file) {
        close(fd);
        unlink(path);
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

static void WriteToFile(void* context, void* data, int size) {
  FILE* file = (FILE*)context;
  fwrite(data, 1, (size_t)size, file);
}

bool SaveScreenshot() {
  ScreenshotRequested = false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(Window, &width, &height);
  if (width <= 0 || height <= 0) return false;

  std::vector<unsigned char> pixels((size_t)width * height * 3);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPopClientAttrib();
  // GL's rows run bottom up; a PNG's top down.
  std::vector<unsigned char> row((size_t)width * 3);
  for (int y = 0; y < height / 2; y++) {
    unsigned char* a = &pixels[(size_t)y * width * 3];
    unsigned char* b = &pixels[(size_t)(height - 1 - y) * width * 3];
    std::copy(a, a + row.size(), row.begin());
    std::copy(b, b + row.size(), a);
    std::copy(row.begin(), row.end(), b);
  }

  char folder[sizeof(gamePath) + 16];
  snprintf(folder, sizeof(folder), "%sscreenshots", gamePath);
  if (mkdir(folder, 0755) != 0 && errno != EEXIST) return false;
  char path[sizeof(folder) + 48];
  FILE* file = CreateScreenshotFile(folder, time(nullptr), path, sizeof(path));
  if (!file) return false;
  bool good = stbi_write_png_to_func(WriteToFile, file, width, height, 3, pixels.data(), width * 3) != 0;
  good = !ferror(file) && good;
  good = fclose(file) == 0 && good;
  if (!good) unlink(path);
  return good;
}
