// The bitmap font: white capitals, digits and the bracket glyph with alpha,
// in the cell grid the text drawer reads (cells 21/128 of the texture, six
// to a row, glyph g at column (g - 1) mod 6, row (g - 1) div 6).
#define STB_TRUETYPE_IMPLEMENTATION
#include "BakeText.h"

#include <cmath>
#include <cstdio>

#include "Bake.h"

const char* const TITLE_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool LoadBakeFont(BakeFont* font, const char* path) {
  font->loaded = false;
  font->file.clear();
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  int c;
  while ((c = fgetc(file)) != EOF) font->file.push_back((uint8_t)c);
  fclose(file);
  if (font->file.empty()) return false;
  int offset = stbtt_GetFontOffsetForIndex(font->file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, font->file.data(), offset)) return false;
  font->loaded = true;
  return true;
}

float GetCapScale(const BakeFont* font, float capPixels) {
  int x0, y0, x1, y1;
  // The capital H spans exactly the cap height.
  if (!stbtt_GetCodepointBox(&font->info, 'H', &x0, &y0, &x1, &y1) || y1 <= 0) y1 = 1493;
  return capPixels / (float)y1;
}

void GetCodepointBox(const BakeFont* font, int codepoint, float scaleX, float scaleY, int box[4]) {
  stbtt_GetCodepointBitmapBox(&font->info, codepoint, scaleX, scaleY, &box[0], &box[1], &box[2], &box[3]);
}

void DrawCodepoint(const BakeFont* font, int codepoint, float scaleX, float scaleY, float penX, float baselineY,
                   float* coverage, int width, int height) {
  float shiftX = penX - std::floor(penX), shiftY = baselineY - std::floor(baselineY);
  int x0, y0, x1, y1;
  stbtt_GetCodepointBitmapBoxSubpixel(&font->info, codepoint, scaleX, scaleY, shiftX, shiftY, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  std::vector<unsigned char> bitmap((size_t)w * h);
  stbtt_MakeCodepointBitmapSubpixel(&font->info, bitmap.data(), w, h, w, scaleX, scaleY, shiftX, shiftY, codepoint);
  int left = (int)std::floor(penX) + x0, top = (int)std::floor(baselineY) + y0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      int tx = left + x, ty = top + y;
      if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
      float value = bitmap[(size_t)y * w + x] / 255.0f;
      float& target = coverage[(size_t)ty * width + tx];
      if (value > target) target = value;
    }
  }
}

float GetCodepointAdvance(const BakeFont* font, int codepoint, int next, float scaleX) {
  int advance, bearing;
  stbtt_GetCodepointHMetrics(&font->info, codepoint, &advance, &bearing);
  int kern = next ? stbtt_GetCodepointKernAdvance(&font->info, codepoint, next) : 0;
  return (advance + kern) * scaleX;
}

std::vector<float> DilateCoverage(const std::vector<float>& coverage, int width, int height, float radius) {
  std::vector<float> out(coverage.size(), 0.0f);
  int reach = (int)std::ceil(radius);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      float best = 0;
      for (int dy = -reach; dy <= reach; dy++) {
        for (int dx = -reach; dx <= reach; dx++) {
          int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
          // Soft rim: a neighbour counts less the further it lies past the radius.
          float falloff = radius + 0.5f - std::sqrt((float)(dx * dx + dy * dy));
          if (falloff <= 0) continue;
          if (falloff > 1) falloff = 1;
          float value = coverage[(size_t)sy * width + sx] * falloff;
          if (value > best) best = value;
        }
      }
      out[(size_t)y * width + x] = best;
    }
  }
  return out;
}

namespace {

const int FONT_SIZE = 256;
const int GLYPH_COUNT = 37;
// 21/128 of 256 pixels: every cell is exactly 42 texels.
const int CELL = FONT_SIZE * 21 / 128;

// The drawer stretches a cell over 12.8 x 9.6 screen units and advances 10
// units a glyph, so a texel is 0.305 units across but 0.229 down: glyphs are
// drawn 0.75 as wide as tall to look right, centred on the first 10 units
// (the pen advance) so centred lines stay centred, and kept within 26 texels
// so neighbours never touch.
const float WIDTH_FACTOR = 0.75f;
const float INK_CENTRE_X = CELL * 10.0f / 12.8f * 0.5f;
const float MAX_INK_WIDTH = 26.0f;
const float CAP_PIXELS = 29.0f;
const float TOP_PADDING = 4.0f;
const float OUTLINE_RADIUS = 1.6f;

// The codepoint drawn for glyph g: A-Z, 0-9, then the bracket used around values.
int GlyphCodepoint(int glyph) {
  if (glyph <= 26) return 'A' + glyph - 1;
  if (glyph <= 36) return '0' + glyph - 27;
  return '|';
}

}  // namespace

bool BakeFontTexture(const std::string& out, const BakeFont* font) {
  std::vector<uint8_t> pixels((size_t)FONT_SIZE * FONT_SIZE * 4, 0);
  float scaleY = GetCapScale(font, CAP_PIXELS);
  for (int glyph = 1; glyph <= GLYPH_COUNT; glyph++) {
    // Each glyph is drawn into a cell of its own, so a descender or the rim
    // never reaches a neighbouring cell; the cell keeps a clear border.
    std::vector<float> coverage((size_t)CELL * CELL, 0.0f);
    int codepoint = GlyphCodepoint(glyph);
    float scaleX = scaleY * WIDTH_FACTOR;
    int box[4];
    GetCodepointBox(font, codepoint, scaleX, scaleY, box);
    float inkWidth = (float)(box[2] - box[0]);
    if (inkWidth > MAX_INK_WIDTH) {
      scaleX *= MAX_INK_WIDTH / inkWidth;
      GetCodepointBox(font, codepoint, scaleX, scaleY, box);
      inkWidth = (float)(box[2] - box[0]);
    }
    float penX = INK_CENTRE_X - inkWidth * 0.5f - box[0];
    DrawCodepoint(font, codepoint, scaleX, scaleY, penX, TOP_PADDING + CAP_PIXELS, coverage.data(), CELL, CELL);
    std::vector<float> outline = DilateCoverage(coverage, CELL, CELL, OUTLINE_RADIUS);

    // White ink over a thin dark rim, so the text reads over the bright sky
    // of the title screen as well as over black; the text colours tint the white.
    int left = (glyph - 1) % 6 * CELL, top = (glyph - 1) / 6 * CELL;
    for (int y = 1; y < CELL - 1; y++) {
      // The seventh row starts inside the texture and runs past its bottom
      // edge: only the part that fits is kept.
      if (top + y >= FONT_SIZE) break;
      for (int x = 1; x < CELL - 1; x++) {
        size_t i = (size_t)y * CELL + x;
        float ink = coverage[i];
        float alpha = std::fmax(ink, 0.8f * outline[i]);
        uint8_t* p = &pixels[((size_t)(top + y) * FONT_SIZE + left + x) * 4];
        float white = alpha > 0 ? ink / alpha : 0;
        p[0] = p[1] = p[2] = (uint8_t)std::lround(white * 255);
        p[3] = (uint8_t)std::lround(alpha * 255);
      }
    }
  }
  // Glyph 0 (the blank) samples texture coordinate (0, 0); with repeat
  // wrapping and linear filtering that blends the four corner texels, which
  // the clear cell borders and the unused right-hand column keep empty.
  return WritePng(out + "/Data/Title/MText.png", FONT_SIZE, FONT_SIZE, pixels.data());
}
