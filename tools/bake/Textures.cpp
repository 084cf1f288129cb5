// Procedural pictures for the level, the sky and the objects.
#include "Textures.h"

#include <cmath>

static const float PI = 3.14159265358979f;

Picture MakePicture(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign((size_t)width * (size_t)height * 4, 0);
  return picture;
}

static uint8_t ToByte(float value) {
  if (value <= 0.0f) return 0;
  if (value >= 1.0f) return 255;
  return (uint8_t)(value * 255.0f + 0.5f);
}

void SetPixel(Picture* picture, int x, int y, float r, float g, float b, float a) {
  uint8_t* p = &picture->rgba[((size_t)y * (size_t)picture->width + (size_t)x) * 4];
  p[0] = ToByte(r);
  p[1] = ToByte(g);
  p[2] = ToByte(b);
  p[3] = ToByte(a);
}

static uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

static float HashUnit(int x, int y, uint32_t seed) {
  return (float)(Hash((uint32_t)x, (uint32_t)y, seed) & 0xffffu) / 65535.0f;
}

static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

static float Mix(float a, float b, float t) { return a + (b - a) * t; }

static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float TileNoise(float x, float y, int size, int period, uint32_t seed) {
  float fx = x * (float)period / (float)size;
  float fy = y * (float)period / (float)size;
  int ix = (int)std::floor(fx), iy = (int)std::floor(fy);
  float tx = Smooth(fx - (float)ix), ty = Smooth(fy - (float)iy);
  int x0 = ((ix % period) + period) % period, y0 = ((iy % period) + period) % period;
  int x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
  float a = Mix(HashUnit(x0, y0, seed), HashUnit(x1, y0, seed), tx);
  float b = Mix(HashUnit(x0, y1, seed), HashUnit(x1, y1, seed), tx);
  return Mix(a, b, ty);
}

float TileFbm(float x, float y, int size, int period, int octaves, uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int i = 0; i < octaves; i++) {
    sum += weight * TileNoise(x, y, size, period << i, seed + (uint32_t)i * 101u);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

// Fills a picture from a shader function of the pixel centre.
template <typename Shader>
static Picture Paint(int width, int height, Shader shader) {
  Picture picture = MakePicture(width, height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      float rgba[4] = {0, 0, 0, 1};
      shader((float)x + 0.5f, (float)y + 0.5f, rgba);
      SetPixel(&picture, x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
  }
  return picture;
}

static const int TILE = 256;

Picture MakeGrassTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    float broad = TileFbm(x, y, TILE, 4, 3, 11);
    float fine = TileNoise(x, y, TILE, 64, 12);
    float blades = TileNoise(x * 1.0f, y, TILE, 128, 13);
    float shade = 0.55f + 0.35f * broad + 0.15f * (fine - 0.5f) + 0.2f * (blades - 0.5f);
    // A few pale flecks like clover, and darker tufts.
    float fleck = HashUnit((int)x, (int)y, 14) > 0.985f ? 0.25f : 0.0f;
    c[0] = (0.22f + 0.10f * broad) * shade + fleck;
    c[1] = (0.62f + 0.12f * broad) * shade + fleck;
    c[2] = 0.16f * shade + fleck * 0.6f;
  });
}

Picture MakeCheckerTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    int cx = (int)(x / 64.0f), cy = (int)(y / 64.0f);
    bool light = ((cx + cy) & 1) == 0;
    float grain = 0.92f + 0.08f * TileFbm(x, y, TILE, 16, 3, 21);
    // A thin bevel at every square's edge, so the squares read as tiles.
    float ex = std::fmod(x, 64.0f), ey = std::fmod(y, 64.0f);
    float edge = (ex < 2.0f || ey < 2.0f) ? 0.82f : ((ex > 62.0f || ey > 62.0f) ? 0.9f : 1.0f);
    if (light) {
      c[0] = 0.95f * grain * edge;
      c[1] = 0.90f * grain * edge;
      c[2] = 0.78f * grain * edge;
    } else {
      c[0] = 0.20f * grain * edge;
      c[1] = 0.38f * grain * edge;
      c[2] = 0.78f * grain * edge;
    }
  });
}

Picture MakeRockTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    float base = TileFbm(x, y, TILE, 4, 5, 31);
    // Ridged noise gives crack-like dark lines.
    float ridge = 1.0f - std::fabs(TileFbm(x, y, TILE, 8, 3, 32) * 2.0f - 1.0f);
    float crack = ridge > 0.93f ? (ridge - 0.93f) * 8.0f : 0.0f;
    float strata = 0.5f + 0.5f * std::sin(2.0f * PI * (y / 32.0f + 0.6f * base));
    float shade = 0.45f + 0.45f * base + 0.08f * strata - crack;
    c[0] = 0.56f * shade + 0.04f;
    c[1] = 0.50f * shade + 0.03f;
    c[2] = 0.45f * shade + 0.03f;
  });
}

Picture MakeDirtTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    float base = TileFbm(x, y, TILE, 8, 4, 41);
    // Pebbles: at most one round stone in each 16-pixel cell, looked up in
    // the cell and its neighbours (wrapping) so stones may cross cell edges.
    float stone = 0.0f;
    int cx = (int)(x / 16.0f), cy = (int)(y / 16.0f);
    for (int ny = cy - 1; ny <= cy + 1; ny++) {
      for (int nx = cx - 1; nx <= cx + 1; nx++) {
        int wx = (nx + 16) % 16, wy = (ny + 16) % 16;
        if (HashUnit(wx, wy, 44) > 0.45f) continue;
        float px = (float)nx * 16.0f + 16.0f * HashUnit(wx, wy, 45);
        float py = (float)ny * 16.0f + 16.0f * HashUnit(wx, wy, 46);
        float radius = 2.0f + 4.0f * HashUnit(wx, wy, 47);
        float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py)) / radius;
        if (d < 1.0f) stone = std::fmax(stone, 0.10f + 0.12f * (1.0f - d) * HashUnit(wx, wy, 48));
      }
    }
    float speck = HashUnit((int)x, (int)y, 43) * 0.08f;
    float shade = 0.62f + 0.38f * base + speck;
    c[0] = 0.55f * shade + stone;
    c[1] = 0.39f * shade + stone;
    c[2] = 0.24f * shade + stone;
  });
}

Picture MakeSandTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    float warp = TileFbm(x, y, TILE, 4, 3, 51);
    // Ripples: a whole number of waves across the tile in each axis keeps it tiling.
    float ripple = 0.5f + 0.5f * std::sin(2.0f * PI * ((x + 2.0f * y) / 256.0f * 6.0f + warp * 1.5f));
    float grain = HashUnit((int)x, (int)y, 52);
    float shade = 0.82f + 0.10f * ripple + 0.06f * (grain - 0.5f) + 0.08f * (warp - 0.5f);
    c[0] = 0.96f * shade;
    c[1] = 0.86f * shade;
    c[2] = 0.62f * shade;
  });
}

Picture MakeStoneTexture() {
  return Paint(TILE, TILE, [](float x, float y, float* c) {
    // Paving blocks 64 x 32 in a running bond, four rows and four columns a tile.
    int row = (int)(y / 32.0f);
    float shifted = x + (row & 1 ? 32.0f : 0.0f);
    int column = ((int)(shifted / 64.0f)) % 4;
    float bx = std::fmod(shifted, 64.0f), by = std::fmod(y, 32.0f);
    float joint = std::fmin(std::fmin(bx, 64.0f - bx), std::fmin(by, 32.0f - by));
    float block = 0.85f + 0.15f * HashUnit(column, row, 61);
    float grain = TileFbm(x, y, TILE, 16, 3, 62);
    float shade = block * (0.78f + 0.22f * grain);
    if (joint < 2.0f)
      shade *= 0.45f + 0.2f * joint;
    else if (joint < 4.0f)
      shade *= 1.05f;  // a lit bevel beside the joint
    c[0] = 0.66f * shade;
    c[1] = 0.64f * shade;
    c[2] = 0.60f * shade;
  });
}

Picture MakeSkyTexture() {
  // 512 x 256: u round the horizon, v from the zenith to the nadir; the
  // horizon is at v = 0.5.
  const int width = 512, height = 256;
  return Paint(width, height, [](float x, float y, float* c) {
    float v = y / (float)height;
    float r, g, b;
    if (v < 0.5f) {
      float t = v / 0.5f;  // 0 at the zenith, 1 at the horizon
      float t2 = t * t;
      r = Mix(0.16f, 0.72f, t2);
      g = Mix(0.36f, 0.86f, t2);
      b = Mix(0.82f, 0.98f, t2);
      // Clouds in a band above the horizon; the noise wraps in u only, which
      // is all the sphere needs.
      float n = TileFbm(x, y * 2.0f, width, 8, 4, 71);
      float band = Clamp01(1.0f - std::fabs(t - 0.78f) / 0.22f);
      float cloud = Clamp01((n - 0.52f) * 5.0f) * band;
      float lit = 0.88f + 0.12f * (1.0f - t);
      r = Mix(r, lit, cloud);
      g = Mix(g, lit, cloud);
      b = Mix(b, lit * 1.02f, cloud);
    } else {
      // Below the horizon: haze fading to a soft blue-green ground colour.
      float t = Clamp01((v - 0.5f) / 0.2f);
      r = Mix(0.72f, 0.42f, t);
      g = Mix(0.86f, 0.58f, t);
      b = Mix(0.98f, 0.62f, t);
    }
    c[0] = r;
    c[1] = g;
    c[2] = b;
  });
}

Picture MakeGoldTexture() {
  // Read through reflection-vector coordinates that run over [-1, 1] twice a
  // repeat, so every feature is periodic: bright sky bands, darker ground
  // bands and a few soft highlights.
  return Paint(128, 128, [](float x, float y, float* c) {
    float u = x / 128.0f, v = y / 128.0f;
    float band = 0.5f + 0.5f * std::cos(2.0f * PI * v);
    float sweep = 0.5f + 0.5f * std::cos(2.0f * PI * (u + 0.25f * std::sin(2.0f * PI * v)));
    float spotA = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.2f) * (v - 0.2f)) * 60.0f);
    float spotB = std::exp(-((u - 0.75f) * (u - 0.75f) + (v - 0.65f) * (v - 0.65f)) * 90.0f);
    float light = 0.45f + 0.35f * band + 0.15f * sweep;
    float shine = Clamp01(spotA + spotB);
    c[0] = Clamp01(1.00f * light + shine);
    c[1] = Clamp01(0.74f * light + shine * 0.9f);
    c[2] = Clamp01(0.22f * light + shine * 0.6f);
  });
}

Picture MakeSpringTexture() {
  // A 128 x 128 atlas in quarters: red top plate (top left), steel coil (top
  // right), dark base (bottom left), yellow and black stripes (bottom right).
  return Paint(128, 128, [](float x, float y, float* c) {
    bool right = x >= 64.0f, bottom = y >= 64.0f;
    float lx = std::fmod(x, 64.0f), ly = std::fmod(y, 64.0f);
    float grain = 0.9f + 0.1f * TileNoise(x, y, 128, 16, 81);
    if (!right && !bottom) {
      float dx = lx - 32.0f, dy = ly - 32.0f;
      float ring = std::sqrt(dx * dx + dy * dy) > 24.0f ? 0.8f : 1.0f;
      c[0] = 0.92f * ring * grain;
      c[1] = 0.14f * ring * grain;
      c[2] = 0.12f * ring * grain;
    } else if (right && !bottom) {
      float stripe = 0.75f + 0.25f * std::cos(2.0f * PI * lx / 16.0f);
      c[0] = 0.78f * stripe * grain;
      c[1] = 0.80f * stripe * grain;
      c[2] = 0.86f * stripe * grain;
    } else if (!right && bottom) {
      c[0] = 0.22f * grain;
      c[1] = 0.25f * grain;
      c[2] = 0.32f * grain;
    } else {
      bool yellow = ((int)((lx + ly) / 8.0f) & 1) == 0;
      c[0] = (yellow ? 0.95f : 0.12f) * grain;
      c[1] = (yellow ? 0.78f : 0.12f) * grain;
      c[2] = (yellow ? 0.10f : 0.12f) * grain;
    }
  });
}

Picture MakeSparkleTexture() {
  // A four-pointed star with a soft glow, white at the core, gold at the rim.
  return Paint(64, 64, [](float x, float y, float* c) {
    float dx = (x - 32.0f) / 32.0f, dy = (y - 32.0f) / 32.0f;
    float r = std::sqrt(dx * dx + dy * dy);
    float ax = std::fabs(dx), ay = std::fabs(dy);
    float star = Clamp01(1.0f - (ax * ay * 40.0f + r * 1.05f));
    float glow = Clamp01(1.0f - r * 1.8f);
    float alpha = Clamp01(star + glow * glow * 0.8f);
    c[0] = 1.0f;
    c[1] = 0.9f + 0.1f * star;
    c[2] = 0.55f + 0.45f * star;
    c[3] = alpha;
  });
}

Picture MakeShadowTexture() {
  // Black with a soft round alpha: full in the middle, none at the rim.
  return Paint(64, 64, [](float x, float y, float* c) {
    float dx = (x - 32.0f) / 30.0f, dy = (y - 32.0f) / 30.0f;
    float r = std::sqrt(dx * dx + dy * dy);
    float alpha = Clamp01(1.0f - r);
    c[0] = 0.0f;
    c[1] = 0.0f;
    c[2] = 0.0f;
    c[3] = Smooth(alpha);
  });
}
