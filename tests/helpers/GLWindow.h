// A real hidden SDL window with a GL context for tests that check what
// reached the GL. It fills the engine's Window and GLContext globals, so the
// render device works on it as it does in the game.
#pragma once
#include <cstdint>
#include <vector>

struct Pixel {
  uint8_t r, g, b, a;
};

// Starts SDL's video, opens a hidden width x height window with a 24-bit
// depth buffer and makes its context current. False when no display is there.
bool OpenTestGLWindow(int width = 640, int height = 480);
// Keeps every library loaded now mapped until exit, so memory that Mesa holds
// is still matched by library name after SDL_Quit unloads the GL driver. A
// test that opens its window through the game's own start-up calls it after.
void PinLoadedLibraries();
// Deletes the context and window and ends SDL.
void CloseTestGLWindow();
// Reads one pixel of the back buffer; (0, 0) is the bottom-left corner.
Pixel ReadBackPixel(int x, int y);

// A whole width x height picture of the back buffer, RGBA, bottom row first.
using RgbaFrame = std::vector<uint8_t>;
RgbaFrame ReadBackFrame(int width, int height);

// How far two frames of one size are apart: the pixels where a channel
// differs by more than one unit, and the largest difference of any channel.
struct Difference {
  int pixels = 0;
  int largest = 0;
};
Difference CompareFrames(const RgbaFrame& a, const RgbaFrame& b);
