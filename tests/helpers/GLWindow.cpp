/*
 * Opens a hidden GL window through the engine's own globals, reads pixels back from it and
 * compares whole frames. OpenTestGLWindow selects the back buffer and the packing for the reads,
 * so it has to succeed before either read function is called. CloseTestGLWindow tests each handle,
 * so it can also clean up after an open that stopped halfway.
 */
#include "GLWindow.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>

#include "core/KeltoEngine.h"
#include "platform/FragmentProgram.h"

// Keeps a loaded library mapped until exit. SDL unloads the GL driver when it
// quits; memory Mesa holds until exit would then be reported from an unknown
// module, which no suppression by library name can match.
static int PinLoadedLibrary(dl_phdr_info* info, size_t, void*) {
  // The main program is listed with an empty name and is skipped. RTLD_NOLOAD loads nothing new
  // and RTLD_NODELETE marks the library already there as permanent.
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

void PinLoadedLibraries() { dl_iterate_phdr(PinLoadedLibrary, nullptr); }

bool OpenTestGLWindow(int width, int height) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return false;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Window = SDL_CreateWindow("Kelto-Dravo 3D GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Window) return false;
  GLContext = SDL_GL_CreateContext(Window);
  if (!GLContext) return false;
  // Pinned only now because creating the context is what brings the GL driver in.
  PinLoadedLibraries();
  glViewport(0, 0, width, height);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

void CloseTestGLWindow() {
  if (GLContext) {
    ForgetFragmentPrograms();
    SDL_GL_DeleteContext(GLContext);
  }
  GLContext = nullptr;
  if (Window) SDL_DestroyWindow(Window);
  Window = nullptr;
  SDL_Quit();
}

Pixel ReadBackPixel(int x, int y) {
  Pixel p = {};
  glFinish();
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

RgbaFrame ReadBackFrame(int width, int height) {
  RgbaFrame frame((size_t)width * height * 4);
  glFinish();
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}

Difference CompareFrames(const RgbaFrame& a, const RgbaFrame& b) {
  Difference d;
  // A difference of one unit is tolerated as rounding but still recorded: 10 against 11 gives
  // largest 1 and no counted pixel, 10 against 13 counts the pixel and gives largest 3.
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 4; k++) worst = std::max(worst, std::abs((int)a[i + k] - (int)b[i + k]));
    if (worst > 1) d.pixels++;
    d.largest = std::max(d.largest, worst);
  }
  return d;
}
