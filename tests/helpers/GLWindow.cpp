#include "GLWindow.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include "core/KeltoEngine.h"

bool OpenTestGLWindow(int width, int height) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return false;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Window = SDL_CreateWindow("Kelto-Dravo 3D GL test", SDL_WINDOWPOS_UNDEFINED,
                            SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!Window) return false;
  GLContext = SDL_GL_CreateContext(Window);
  if (!GLContext) return false;
  glViewport(0, 0, width, height);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

void CloseTestGLWindow() {
  if (GLContext) SDL_GL_DeleteContext(GLContext);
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
