// The title art: the logo plate and its lettering, and the bitmap font.
//
// The title screen draws the logo at (0, 0, depth) in view space with the
// identity view, gliding from depth 70 to about 23, above a menu that fills
// the lower third of the screen. At depth 23 a unit is about a tenth of the
// screen's half-height, so a plate 22 x 5.5 units centred 4.5 units up spans
// most of the width in the upper half of the screen, and still reads as a
// smaller sign when it starts far away.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Bake.h"
#include "BakeText.h"
#include "assets/Reader.h"
#include "assets/Writer.h"

namespace {

const int LOGO_WIDTH = 512;
const int LOGO_HEIGHT = 128;
const float PLATE_HALF_WIDTH = 11.0f;
const float PLATE_BOTTOM = 1.75f;
const float PLATE_TOP = 7.25f;
const char LOGO_TEXT[] = "KELTO-DRAVO 3D";

struct Rgb {
  float r, g, b;
};

Rgb MixRgb(Rgb a, Rgb b, float t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The lettering: a golden gradient ("3D" in red-orange) with a navy rim and
// a soft drop shadow, on a clear background.
std::vector<uint8_t> PaintLogo(const BakeFont* font) {
  const int w = LOGO_WIDTH, h = LOGO_HEIGHT;
  const int length = (int)strlen(LOGO_TEXT);
  // Fit the line into the plate with a margin for the rim and shadow.
  float scale = GetCapScale(font, 64.0f);
  float width = 0;
  for (int i = 0; i < length; i++)
    width += GetCodepointAdvance(font, LOGO_TEXT[i], i + 1 < length ? LOGO_TEXT[i + 1] : 0, scale);
  float squeeze = width > w - 28 ? (w - 28) / width : 1.0f;
  float scaleX = scale * squeeze;
  float penStart = (w - width * squeeze) * 0.5f;
  float baseline = h * 0.5f + 32.0f;

  std::vector<float> ink((size_t)w * h, 0.0f), accent((size_t)w * h, 0.0f);
  float pen = penStart;
  for (int i = 0; i < length; i++) {
    int next = i + 1 < length ? LOGO_TEXT[i + 1] : 0;
    // The "3D" after the last space gets its own colour.
    bool isAccent = i >= length - 2;
    DrawCodepoint(font, LOGO_TEXT[i], scaleX, scale, pen, baseline, isAccent ? accent.data() : ink.data(), w, h);
    pen += GetCodepointAdvance(font, LOGO_TEXT[i], next, scaleX);
  }
  std::vector<float> letters((size_t)w * h);
  for (size_t i = 0; i < letters.size(); i++) letters[i] = std::fmax(ink[i], accent[i]);
  std::vector<float> rim = DilateCoverage(letters, w, h, 4.0f);
  std::vector<float> shadowSource((size_t)w * h, 0.0f);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int sx = x - 4, sy = y - 5;
      if (sx >= 0 && sy >= 0) shadowSource[(size_t)y * w + x] = rim[(size_t)sy * w + sx];
    }
  std::vector<float> shadow = DilateCoverage(shadowSource, w, h, 2.0f);

  const Rgb gold = {1.0f, 0.93f, 0.42f}, amber = {1.0f, 0.55f, 0.08f};
  const Rgb red = {1.0f, 0.42f, 0.25f}, crimson = {0.86f, 0.10f, 0.12f};
  const Rgb navy = {0.05f, 0.10f, 0.32f};
  std::vector<uint8_t> pixels((size_t)w * h * 4, 0);
  float capTop = baseline - 64.0f;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      size_t i = (size_t)y * w + x;
      // Vertical gradient across the capitals, with a glossy band near the top.
      float t = (y - capTop) / 64.0f;
      Rgb fill = accent[i] > ink[i] ? MixRgb(red, crimson, t) : MixRgb(gold, amber, t);
      float gloss = std::exp(-std::pow((t - 0.18f) / 0.08f, 2.0f)) * 0.35f;
      fill = MixRgb(fill, Rgb{1, 1, 1}, gloss);
      float letter = letters[i];
      Rgb colour = MixRgb(navy, fill, letter);
      float body = std::fmax(letter, rim[i]);
      // Shadow under everything: black at half strength.
      float shadowAlpha = 0.5f * shadow[i];
      float alpha = body + shadowAlpha * (1 - body);
      if (alpha > 0) {
        colour.r = colour.r * body / alpha;
        colour.g = colour.g * body / alpha;
        colour.b = colour.b * body / alpha;
      }
      uint8_t* p = &pixels[i * 4];
      p[0] = (uint8_t)std::lround(colour.r * 255);
      p[1] = (uint8_t)std::lround(colour.g * 255);
      p[2] = (uint8_t)std::lround(colour.b * 255);
      p[3] = (uint8_t)std::lround(alpha * 255);
    }
  }
  return pixels;
}

// The plate: one quad facing the viewer (-z). Its normals lean up towards
// the fixed light above the viewer, so the lit logo shows its painted
// colours at full strength instead of the dim light a flat facing gets.
bool WriteLogoModel(const std::string& path) {
  const float ny = 0.894427f, nz = -0.447214f;
  VertexNormal vertices[4] = {
      {-PLATE_HALF_WIDTH, PLATE_TOP, 0, 0, ny, nz, 0, 0},
      {PLATE_HALF_WIDTH, PLATE_TOP, 0, 0, ny, nz, 1, 0},
      {PLATE_HALF_WIDTH, PLATE_BOTTOM, 0, 0, ny, nz, 1, 1},
      {-PLATE_HALF_WIDTH, PLATE_BOTTOM, 0, 0, ny, nz, 0, 1},
  };
  // Clockwise as the viewer sees them: top left, top right, bottom right.
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  TMF model = {vertices, 4, indices, 6};
  return MakeParentDirs(path) && WriteModelFile(&model, path.c_str());
}

}  // namespace

bool BakeTitle(const std::string& out) {
  static BakeFont font;
  if (!LoadBakeFont(&font, TITLE_FONT_PATH)) {
    fprintf(stderr, "kelto-bake: cannot read the font %s (package fonts-dejavu-core)\n", TITLE_FONT_PATH);
    return false;
  }
  if (!WriteLogoModel(out + "/Data/Title/Logo.tmf")) return false;
  std::vector<uint8_t> logo = PaintLogo(&font);
  if (!WritePng(out + "/Data/Title/Logo.png", LOGO_WIDTH, LOGO_HEIGHT, logo.data())) return false;
  return BakeFontTexture(out, &font);
}
