#include "assets/TexturePrefetch.h"

#include <stb_image.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/Reader.h"

namespace {

// One file asked for. Its path is fixed before the thread starts; the rest
// is written by the thread and read by the main thread, under the lock.
struct Picture {
  char path[PATH_BUFFER_SIZE];
  uint8_t* pixels;  // null when the file could not be decoded
  int width, height;
  bool done;   // the thread is through with it
  bool taken;  // handed to a loader (or given up by it)
};

// Everything a prefetch shares between the two threads.
struct Prefetch {
  std::vector<Picture> pictures;
  std::mutex lock;
  std::condition_variable changed;  // a picture is done or taken, the thread waits, or stop is asked
  bool stopAsked = false;
  size_t heldBytes = 0;         // decoded and not yet taken
  size_t heldBytesLimit = 0;    // the thread decodes no further while more is held
  bool waitingForRoom = false;  // the thread waits for a picture to be taken
  std::thread thread;
};

// Made by StartTexturePrefetch and deleted only by EndTexturePrefetch: a
// process that exits while the thread runs (Xlib exits when the X server
// goes away) destroys nothing under it, and a running std::thread destroyed
// at exit would end the process in std::terminate.
Prefetch* Running = nullptr;

// Whether the thread may decode the next picture: waits while too much is
// held (a mod's large pictures are not all held at once); false when stopped.
bool WaitForRoom(Prefetch* p) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->waitingForRoom = p->heldBytes > p->heldBytesLimit;
  if (p->waitingForRoom) p->changed.notify_all();
  p->changed.wait(hold, [p] { return p->stopAsked || p->heldBytes <= p->heldBytesLimit; });
  p->waitingForRoom = false;
  return !p->stopAsked;
}

void DecodePictures(Prefetch* p) {
  for (Picture& picture : p->pictures) {
    if (!WaitForRoom(p)) return;
    {
      // A loader that gave up waiting reads the file itself.
      std::lock_guard<std::mutex> hold(p->lock);
      if (picture.taken) continue;
    }
    int width = 0, height = 0;
    bool opened = false;
    uint8_t* pixels = DecodePictureFile(picture.path, &width, &height, &opened);
    {
      std::lock_guard<std::mutex> hold(p->lock);
      picture.pixels = pixels;
      picture.width = width;
      picture.height = height;
      picture.done = true;
      if (pixels) p->heldBytes += (size_t)width * height * 4;
    }
    p->changed.notify_all();
  }
}

}  // namespace

void StartTexturePrefetch(const char* const* paths, int count, size_t heldBytesLimit) {
  if (Running) return;
  Prefetch* p = new Prefetch;
  for (int i = 0; i < count; i++) {
    Picture picture = {};
    if (PrepareDataPath(picture.path, paths[i])) p->pictures.push_back(picture);
  }
  p->heldBytesLimit = heldBytesLimit;
  p->thread = std::thread(DecodePictures, p);
  Running = p;
}

uint8_t* TakePrefetchedPicture(const char* path, int* width, int* height) {
  Prefetch* p = Running;
  if (!p) return nullptr;
  std::unique_lock<std::mutex> hold(p->lock);
  for (Picture& picture : p->pictures) {
    if (picture.taken || std::strcmp(picture.path, path) != 0) continue;
    // Pictures asked for earlier and never taken may fill the room: then
    // this one would never come, and the loader reads the file itself.
    p->changed.wait(hold,
                    [p, &picture] { return picture.done || (p->waitingForRoom && p->heldBytes > p->heldBytesLimit); });
    picture.taken = true;
    uint8_t* pixels = picture.pixels;
    picture.pixels = nullptr;
    if (!pixels) return nullptr;
    *width = picture.width, *height = picture.height;
    p->heldBytes -= (size_t)picture.width * picture.height * 4;
    hold.unlock();
    p->changed.notify_all();
    return pixels;
  }
  return nullptr;
}

int EndTexturePrefetch() {
  Prefetch* p = Running;
  if (!p) return 0;
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->stopAsked = true;
  }
  p->changed.notify_all();
  p->thread.join();
  int freed = 0;
  for (Picture& picture : p->pictures) {
    if (!picture.pixels) continue;
    stbi_image_free(picture.pixels);
    freed++;
  }
  Running = nullptr;
  delete p;
  return freed;
}
