#include "assets/TexturePrefetch.h"

#include <stb_image.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/Reader.h"
#include "config/RegularFile.h"

namespace {

// One file asked for. Its path is fixed before the thread starts; the rest
// is written by the thread and read by the main thread, under PrefetchLock.
struct Picture {
  char path[PATH_BUFFER_SIZE];
  uint8_t* pixels;  // null when the file could not be decoded
  int width, height;
  bool done;   // the thread is through with it
  bool taken;  // handed to a loader (or given up by it)
};

std::vector<Picture> Pictures;
std::thread Decoder;
std::mutex PrefetchLock;
std::condition_variable PictureDone;  // a picture is done, taken, or the thread waits
bool StopAsked = false;
size_t HeldBytes = 0;         // decoded and not yet taken
size_t HeldBytesLimit;        // the thread decodes no further while more is held
bool WaitingForRoom = false;  // the thread waits for a picture to be taken

// Decodes as LoadTexture would: a regular file only, four channels.
uint8_t* DecodePicture(const char* path, int* width, int* height) {
  FILE* file = OpenRegularFile(path);
  if (!file) return nullptr;
  int channels = 0;
  uint8_t* pixels = stbi_load_from_file(file, width, height, &channels, 4);
  std::fclose(file);
  return pixels;
}

// Whether the thread may decode the next picture: waits while too much is
// held (a mod's large pictures are not all held at once); false when stopped.
bool WaitForRoom() {
  std::unique_lock<std::mutex> hold(PrefetchLock);
  WaitingForRoom = HeldBytes > HeldBytesLimit;
  if (WaitingForRoom) PictureDone.notify_all();
  PictureDone.wait(hold, [] { return StopAsked || HeldBytes <= HeldBytesLimit; });
  WaitingForRoom = false;
  return !StopAsked;
}

void DecodePictures() {
  for (Picture& picture : Pictures) {
    if (!WaitForRoom()) return;
    {
      // A loader that gave up waiting reads the file itself.
      std::lock_guard<std::mutex> hold(PrefetchLock);
      if (picture.taken) continue;
    }
    int width = 0, height = 0;
    uint8_t* pixels = DecodePicture(picture.path, &width, &height);
    {
      std::lock_guard<std::mutex> hold(PrefetchLock);
      picture.pixels = pixels;
      picture.width = width;
      picture.height = height;
      picture.done = true;
      if (pixels) HeldBytes += (size_t)width * height * 4;
    }
    PictureDone.notify_all();
  }
}

}  // namespace

void StartTexturePrefetch(const char* const* paths, int count, size_t heldBytesLimit) {
  if (Decoder.joinable()) return;
  Pictures.clear();
  for (int i = 0; i < count; i++) {
    Picture picture = {};
    if (PrepareDataPath(picture.path, paths[i])) Pictures.push_back(picture);
  }
  StopAsked = false;
  HeldBytes = 0;
  HeldBytesLimit = heldBytesLimit;
  Decoder = std::thread(DecodePictures);
}

uint8_t* TakePrefetchedPicture(const char* path, int* width, int* height) {
  std::unique_lock<std::mutex> hold(PrefetchLock);
  for (Picture& picture : Pictures) {
    if (picture.taken || std::strcmp(picture.path, path) != 0) continue;
    // Pictures asked for earlier and never taken may fill the room: then
    // this one would never come, and the loader reads the file itself.
    PictureDone.wait(hold, [&picture] { return picture.done || (WaitingForRoom && HeldBytes > HeldBytesLimit); });
    picture.taken = true;
    uint8_t* pixels = picture.pixels;
    picture.pixels = nullptr;
    if (!pixels) return nullptr;
    *width = picture.width, *height = picture.height;
    HeldBytes -= (size_t)picture.width * picture.height * 4;
    hold.unlock();
    PictureDone.notify_all();
    return pixels;
  }
  return nullptr;
}

int EndTexturePrefetch() {
  {
    std::lock_guard<std::mutex> hold(PrefetchLock);
    StopAsked = true;
  }
  PictureDone.notify_all();
  if (Decoder.joinable()) Decoder.join();
  int freed = 0;
  for (Picture& picture : Pictures) {
    if (!picture.pixels) continue;
    stbi_image_free(picture.pixels);
    freed++;
  }
  Pictures.clear();
  return freed;
}
