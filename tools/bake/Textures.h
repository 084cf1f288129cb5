// Procedural pictures for the level, the sky and the objects. Each fills an
// RGBA buffer (rows top first) from integer hashes and fixed formulas only,
// so the same bytes come out on every run.
#pragma once
#include <cstdint>
#include <vector>

struct Picture {
  int width, height;
  std::vector<uint8_t> rgba;  // width * height * 4
};

Picture MakePicture(int width, int height);
void SetPixel(Picture* picture, int x, int y, float r, float g, float b, float a);

// Value noise in [0, 1] that wraps every period lattice cells across a
// texture of size pixels, so the texture tiles; fbm adds octaves, each with
// twice the cells and half the weight.
float TileNoise(float x, float y, int size, int period, uint32_t seed);
float TileFbm(float x, float y, int size, int period, int octaves, uint32_t seed);

// The six level textures, 256 x 256, tiling.
Picture MakeGrassTexture();
Picture MakeCheckerTexture();
Picture MakeRockTexture();
Picture MakeDirtTexture();
Picture MakeSandTexture();
Picture MakeStoneTexture();
// The sky: u round the horizon (wraps), v from the zenith (0) to the nadir (1).
Picture MakeSkyTexture();
// Object pictures.
Picture MakeGoldTexture();
Picture MakeSpringTexture();
Picture MakeSparkleTexture();
Picture MakeShadowTexture();
