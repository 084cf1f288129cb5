// Text rasterising for the baked title art: DejaVu Sans Bold through
// stb_truetype into coverage maps, shared by the bitmap font and the logo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <stb_truetype.h>

// The only outside input of the bake: a system font from fonts-dejavu-core.
extern const char* const TITLE_FONT_PATH;

// A loaded TrueType font; empty (loaded false) when the file is missing or unreadable.
struct BakeFont {
  std::vector<uint8_t> file;
  bool loaded;
  stbtt_fontinfo info;
};

bool LoadBakeFont(BakeFont* font, const char* path);

// Scale that maps the font's capital height to the given pixel height.
float GetCapScale(const BakeFont* font, float capPixels);

// Ink box of one codepoint at the given scales, in pixels relative to the pen
// on the baseline (y grows downwards): x0, y0, x1, y1.
void GetCodepointBox(const BakeFont* font, int codepoint, float scaleX, float scaleY, int box[4]);

// Adds the coverage (0..1) of one codepoint into a width x height map, with
// the pen at (penX, baselineY); keeps the larger of old and new coverage.
void DrawCodepoint(const BakeFont* font, int codepoint, float scaleX, float scaleY, float penX, float baselineY,
                   float* coverage, int width, int height);

// Horizontal advance of a codepoint in pixels, kerning to the next one included.
float GetCodepointAdvance(const BakeFont* font, int codepoint, int next, float scaleX);

// The largest coverage within radius pixels of each pixel (a round dilation).
std::vector<float> DilateCoverage(const std::vector<float>& coverage, int width, int height, float radius);

// Writes the bitmap font "Data/Title/MText.png" under out.
bool BakeFontTexture(const std::string& out, const BakeFont* font);
