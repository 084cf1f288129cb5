// A real hidden window with a GL context and the render device set up, for
// tests that check what reached the picture. Pixels are addressed in the
// game's virtual screen units (320 x 240), top-left origin.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

struct Texture;

struct Pixel {
  int r, g, b, a;
};

class GLScreen {
 public:
  // A window of scale x (320 x 240) pixels; InitScreen runs in it.
  explicit GLScreen(int scale = 2);
  ~GLScreen();
  GLScreen(const GLScreen&) = delete;
  GLScreen& operator=(const GLScreen&) = delete;
  bool Ready() const { return context_ != nullptr; }
  // Reads the back buffer once; Read then samples it.
  void Capture();
  // The captured pixel under virtual point (x, y).
  Pixel Read(float x, float y) const;
  int Scale() const { return scale_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int scale_;
  std::vector<uint8_t> pixels_;
};

// A new texture of width x height pixels, every pixel the given RGBA; the
// caller deletes it with DeleteTestTexture.
Texture* CreateTestTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The same from RGBA pixels, rows top first.
Texture* CreateTestTexture(int width, int height, const uint8_t* rgba);
void DeleteTestTexture(Texture* texture);
