// The game's icon, Data/Icon.png: a golden ring on a rounded blue tile. The
// game sets it as its window's icon and the install gives it to the desktop.
// 128 x 128, each pixel averaged from a 4 x 4 grid of samples so the edges
// are smooth at the small sizes desktops show it at.
#include <cmath>

#include "Bake.h"
#include "Textures.h"

namespace {

const int ICON_SIZE = 128;
const int SAMPLES = 4;
const float CORNER = 24.0f;  // radius of the tile's rounded corners
const float RING_OUTER = 44.0f;
const float RING_INNER = 27.0f;

struct Rgba {
  float r, g, b, a;
};

// Whether a point lies on the rounded tile.
bool IsOnTile(float x, float y) {
  float cx = std::fmin(std::fmax(x, CORNER), ICON_SIZE - CORNER);
  float cy = std::fmin(std::fmax(y, CORNER), ICON_SIZE - CORNER);
  float dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= CORNER * CORNER;
}

// One sample: sky-blue to deep-blue tile, the ring over it lit from the top left.
Rgba PaintSample(float x, float y) {
  if (!IsOnTile(x, y)) return Rgba{0, 0, 0, 0};
  float t = y / ICON_SIZE;
  Rgba colour{0.30f - 0.22f * t, 0.62f - 0.40f * t, 0.95f - 0.35f * t, 1.0f};
  float dx = x - ICON_SIZE * 0.5f, dy = y - ICON_SIZE * 0.5f;
  float distance = std::sqrt(dx * dx + dy * dy);
  if (distance >= RING_INNER && distance <= RING_OUTER) {
    // Across the tube: 0 at its inner edge, 1 at its outer edge; the tube's
    // round section is brightest where it faces the light.
    float across = (distance - RING_INNER) / (RING_OUTER - RING_INNER);
    float bulge = std::sin(across * 3.14159265f);
    float facing = distance > 0 ? (-dx - dy) / (distance * 1.41421356f) : 0.0f;
    float light = 0.55f + 0.35f * bulge + 0.25f * facing * (across - 0.5f) * 2.0f;
    float shine = std::exp(-((across - 0.35f) * (across - 0.35f)) * 40.0f) * std::fmax(facing, 0.0f);
    colour = Rgba{1.00f * light + shine, 0.76f * light + shine * 0.9f, 0.18f * light + shine * 0.6f, 1.0f};
    // A dark rim keeps the ring apart from the tile.
    if (across < 0.08f || across > 0.92f) colour = Rgba{0.35f, 0.22f, 0.02f, 1.0f};
  }
  return colour;
}

}  // namespace

bool BakeIcon(const std::string& out) {
  Picture icon = MakePicture(ICON_SIZE, ICON_SIZE);
  for (int y = 0; y < ICON_SIZE; y++) {
    for (int x = 0; x < ICON_SIZE; x++) {
      // Colours are averaged weighted by coverage, so the tile's edge fades
      // out without darkening.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < SAMPLES; sy++) {
        for (int sx = 0; sx < SAMPLES; sx++) {
          Rgba s = PaintSample(x + (sx + 0.5f) / SAMPLES, y + (sy + 0.5f) / SAMPLES);
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      }
      if (a > 0) SetPixel(&icon, x, y, r / a, g / a, b / a, a / (SAMPLES * SAMPLES));
    }
  }
  return WritePng(out + "/Data/Icon.png", icon.width, icon.height, icon.rgba.data());
}
