#include "GLScreen.h"

#include <GL/gl.h>

#include "platform/Drawing.h"

GLScreen::GLScreen(int scale) : scale_(scale) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return;
  SCREEN_XSIZE = 320;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow("kelto gl test", 0, 0, 320 * scale, 240 * scale,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) return;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return;
  glViewport(0, 0, 320 * scale, 240 * scale);
  InitScreen();
}

// The context and window stay until the process ends (each test case runs in
// its own): unloading the GL driver earlier would leave its held memory
// unattributable, so the leak check could not tell it from the game's.
GLScreen::~GLScreen() {}

void GLScreen::Capture() {
  int width = 320 * scale_, height = 240 * scale_;
  pixels_.assign(size_t(width) * height * 4, 0);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
}

Pixel GLScreen::Read(float x, float y) const {
  int width = 320 * scale_, height = 240 * scale_;
  int px = int(x * scale_), py = int(y * scale_);
  if (px < 0 || py < 0 || px >= width || py >= height || pixels_.empty()) return {-1, -1, -1, -1};
  // GL rows run bottom to top.
  const uint8_t* p = &pixels_[(size_t(height - 1 - py) * width + px) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Texture* CreateTestTexture(int width, int height, const uint8_t* rgba) {
  Texture* texture = new Texture{nullptr, 0, width, height};
  glGenTextures(1, &texture->id);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

Texture* CreateTestTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = a;
  }
  return CreateTestTexture(width, height, rgba.data());
}

void DeleteTestTexture(Texture* texture) {
  if (!texture) return;
  texture->Release();
  delete texture;
}
