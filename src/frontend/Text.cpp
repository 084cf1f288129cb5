// Bitmap text. Every glyph is one textured quad cut from the font texture,
// whose cells are 21/128 of its size, six to a row: glyph g sits at column
// (g - 1) mod 6, row (g - 1) div 6.
//
// The bracket glyph 37 would be the first cell of a seventh row, which starts
// at t 0.984 and runs past the texture's bottom edge; there the texture wraps
// onto the top of "A", so no font texture with this layout can hold it. The
// drawers therefore draw the bracket as three solid bars in the glyph's own
// colours instead of sampling the texture, opening and closing in turn along
// the line. Glyphs 1 to 36 keep the layout, so any font texture still works.
#include "frontend/Text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Drawing.h"

namespace {

// Lines are drawn in batches of this many glyphs from fixed stack buffers,
// so a line of any length is drawn whole.
constexpr int TEXT_BATCH_GLYPHS = 20;
constexpr float GLYPH_CELL = 0.1640625f;  // 21/128 of the texture
constexpr float GLYPH_SIZE = 0.08f;       // quad width and height, device units

// One bracket bar: left, top, right, bottom as fractions of the glyph quad,
// for the opening bracket; the closing one is its mirror image about the
// middle of the pen advance (10 of the quad's 12.8 units), where the font
// centres its glyphs. The bars span the capitals' height and a little more.
struct BracketBar {
  float left, top, right, bottom;
};
constexpr float BRACKET_AXIS = 10.0f / 12.8f * 0.5f;
constexpr BracketBar BRACKET_BARS[3] = {
    {0.29f, 0.10f, 0.40f, 0.88f},  // upright
    {0.29f, 0.10f, 0.51f, 0.22f},  // top arm
    {0.29f, 0.76f, 0.51f, 0.88f},  // bottom arm
};
constexpr int BRACKET_VERTICES = 12;
constexpr int BRACKET_INDICES = 18;

// The colours of a line: every glyph's top and bottom corners, and those of
// the last glyph, which the faded style draws differently.
struct LineColours {
  uint32_t top, bottom;
  uint32_t lastTop, lastBottom;
};

uint32_t PackColour(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// The colour a fraction v of the way from top to bottom; channel by channel.
uint32_t BlendColour(uint32_t top, uint32_t bottom, float v) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float a = float((top >> shift) & 0xFF);
    float b = float((bottom >> shift) & 0xFF);
    out |= uint32_t(a + (b - a) * v + 0.5f) << shift;
  }
  return out;
}

void SetVertex(VertexColour* v, float x, float y, uint32_t colour, float s, float t) {
  v->x = x;
  v->y = y;
  v->z = 1.0f;
  v->colour = colour;
  v->u = s;
  v->v = t;
}

// Appends one quad (top-left, top-right, bottom-left, bottom-right) and its
// two triangles.
void AddQuad(VertexColour* vertices, uint16_t* indices, int* quads, float left, float top, float right, float bottom,
             uint32_t topColour, uint32_t bottomColour, float s0, float t0, float s1, float t1) {
  int n = 4 * *quads;
  SetVertex(&vertices[n + 0], left, top, topColour, s0, t0);
  SetVertex(&vertices[n + 1], right, top, topColour, s1, t0);
  SetVertex(&vertices[n + 2], left, bottom, bottomColour, s0, t1);
  SetVertex(&vertices[n + 3], right, bottom, bottomColour, s1, t1);
  uint16_t* idx = &indices[6 * *quads];
  idx[0] = uint16_t(n);
  idx[1] = uint16_t(n + 1);
  idx[2] = uint16_t(n + 2);
  idx[3] = uint16_t(n + 1);
  idx[4] = uint16_t(n + 3);
  idx[5] = uint16_t(n + 2);
  ++*quads;
}

// Adds the three solid bars that stand for a bracket glyph whose cell has
// its top left corner at (left, top); an opening bracket, or its mirror.
void AddBracketBars(VertexColour* bars, uint16_t* barIndices, int* barQuads, float left, float top, bool open,
                    uint32_t topColour, uint32_t bottomColour) {
  for (const BracketBar& bar : BRACKET_BARS) {
    float u0 = open ? bar.left : 2.0f * BRACKET_AXIS - bar.right;
    float u1 = open ? bar.right : 2.0f * BRACKET_AXIS - bar.left;
    AddQuad(bars, barIndices, barQuads, left + u0 * GLYPH_SIZE, top - bar.top * GLYPH_SIZE, left + u1 * GLYPH_SIZE,
            top - bar.bottom * GLYPH_SIZE, BlendColour(topColour, bottomColour, bar.top),
            BlendColour(topColour, bottomColour, bar.bottom), 0, 0, 0, 0);
  }
}

// ---- What of a glyph's quad can show ----
//
// Most of a glyph's quad is the font's see-through margin, and a texel of
// alpha 0 blended over what is there leaves it as it was. Where the blend is
// the usual one and nothing writes depth, a glyph is drawn over the pixels
// whose filtered sample may take an inked texel only: a box within its quad
// (a space, which samples one corner of the texture, not at all when that
// corner is clear). Where the box reaches the quad's edge the edge stays as
// it was; elsewhere the box's edges lie on pixel borders, so no pixel centre
// changes sides. The box's texture coordinates are the quad's at the same
// points, so every pixel samples where it did, within the GL's rounding.

// How far (in texels) the GL's interpolated texture coordinate may stray
// from this code's: far more than either's rounding.
constexpr float SAMPLE_SLACK = 1.0f / 64;
constexpr int GLYPH_CODES = GLYPH_BRACKET;  // codes 0 (the space) to 36 are cut from the texture

// The inked texels a quad of one glyph can sample (bilinear, wrapping):
// their box in texel columns and rows, which may run one past the texture's
// edges where the sample wraps.
struct GlyphInk {
  bool any;
  int column[2], row[2];
};

// The ink of every glyph of one font texture, found once from its texels.
struct FontInk {
  const Texture* texture;
  uint32_t id;
  int32_t width, height;
  GlyphInk glyph[GLYPH_CODES];
};
FontInk Ink = {};

// The texture coordinates glyph g's quad runs over: s0, t0 at its top
// left, s1, t1 at its bottom right; the space samples the texture's corner.
void FindGlyphCell(int g, float cell[4]) {
  cell[0] = cell[1] = cell[2] = cell[3] = 0;
  if (g == 0) return;
  cell[0] = float((g - 1) % 6) * GLYPH_CELL;
  cell[1] = float((g - 1) / 6) * GLYPH_CELL;
  cell[2] = cell[0] + GLYPH_CELL;
  cell[3] = cell[1] + GLYPH_CELL;
}

// The texels from the one under coordinate low's sample to the one past
// high's: a bilinear sample at u takes texels floor(u - 0.5) and the next.
void FindSampledTexels(float low, float high, int size, int* first, int* last) {
  *first = (int)std::floor(low * (float)size - 0.5f - SAMPLE_SLACK);
  *last = (int)std::floor(high * (float)size - 0.5f + SAMPLE_SLACK) + 1;
}

GlyphInk FindGlyphInk(const uint8_t* rgba, int width, int height, int g) {
  float cell[4];
  FindGlyphCell(g, cell);
  int c0, c1, r0, r1;
  FindSampledTexels(cell[0], cell[2], width, &c0, &c1);
  FindSampledTexels(cell[1], cell[3], height, &r0, &r1);
  GlyphInk ink = {false, {c1, c0}, {r1, r0}};
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++) {
      int wrappedRow = ((r % height) + height) % height, wrappedColumn = ((c % width) + width) % width;
      if (rgba[4 * ((size_t)wrappedRow * width + wrappedColumn) + 3] == 0) continue;
      ink.any = true;
      ink.column[0] = std::min(ink.column[0], c);
      ink.column[1] = std::max(ink.column[1], c);
      ink.row[0] = std::min(ink.row[0], r);
      ink.row[1] = std::max(ink.row[1], r);
    }
  return ink;
}

// The ink of the font texture bound now (FontTexture); false when it cannot
// be read back, and every glyph is drawn whole.
bool ReadFontInk() {
  const Texture* font = FontTexture;
  if (!font || font->id == 0 || font->width <= 0 || font->height <= 0) return false;
  if (Ink.texture == font && Ink.id == font->id && Ink.width == font->width && Ink.height == font->height) return true;
  int width = 0, height = 0;
  uint8_t* rgba = ReadTextureLevel(0, &width, &height);
  if (!rgba) return false;
  if (width != font->width || height != font->height) {
    delete[] rgba;
    return false;
  }
  Ink = {font, font->id, width, height, {}};
  for (int g = 0; g < GLYPH_CODES; g++) Ink.glyph[g] = FindGlyphInk(rgba, width, height, g);
  delete[] rgba;
  return true;
}

// Whether the GL stands so that a texel of alpha 0 changes no pixel and the
// quads' device coordinates are window coordinates through the viewport
// alone; *viewport is then the viewport.
bool CanTrimGlyphs(GLint viewport[4]) {
  if (DrawWholeGlyphs || !IsSourceAlphaBlending() || glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_COLOR_LOGIC_OP))
    return false;
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  if (mode != GL_MODULATE) return false;
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  if (glIsEnabled(GL_DEPTH_TEST) && depthWrites) return false;
  // Filtered within level 0, wrapping as FindGlyphInk takes it.
  GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  bool level0 =
      (minFilter == GL_LINEAR || minFilter == GL_NEAREST) && (magFilter == GL_LINEAR || magFilter == GL_NEAREST);
  if (!level0 || wrapS != GL_REPEAT || wrapT != GL_REPEAT) return false;
  float modelView[16], projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (int i = 0; i < 16; i++) {
    float identity = i % 5 == 0 ? 1.0f : 0.0f;
    if (modelView[i] != identity || projection[i] != identity) return false;
  }
  glGetIntegerv(GL_VIEWPORT, viewport);
  return viewport[2] > 0 && viewport[3] > 0 && ReadFontInk();
}

// One axis of a glyph's quad: from near to far in device coordinates (near
// at the low window coordinate), with texture coordinates from nearTexture
// to farTexture along it.
struct QuadSpan {
  float near, far;
  float nearTexture, farTexture;
};

// Narrows span to the pixels whose sample along it may take one of the
// texels first to last of a texture size texels across; false when none may.
// origin and extent are the viewport's along the axis.
bool TrimSpan(QuadSpan* span, int first, int last, int size, int origin, int extent) {
  auto toWindow = [&](float device) { return (float)origin + (device + 1.0f) * 0.5f * (float)extent; };
  float lowWindow = toWindow(span->near), highWindow = toWindow(span->far);
  float run = span->farTexture - span->nearTexture;
  // The sample at u takes texel floor(u - 0.5) and the next: it may take
  // one of first to last for u from first - 0.5 to last + 1.5.
  float lowTexture = ((float)first - 0.5f - SAMPLE_SLACK) / (float)size;
  float highTexture = ((float)last + 1.5f + SAMPLE_SLACK) / (float)size;
  float a = lowWindow + (lowTexture - span->nearTexture) / run * (highWindow - lowWindow);
  float b = lowWindow + (highTexture - span->nearTexture) / run * (highWindow - lowWindow);
  if (a > b) std::swap(a, b);
  // The pixels whose centres (i + 0.5) lie from a to b, as a run of borders.
  float lowBorder = std::ceil(a - 0.5f), highBorder = std::floor(b - 0.5f) + 1.0f;
  QuadSpan trimmed = *span;
  if (lowBorder > lowWindow) {
    trimmed.near = (lowBorder - (float)origin) / (float)extent * 2.0f - 1.0f;
    trimmed.nearTexture = span->nearTexture + (lowBorder - lowWindow) / (highWindow - lowWindow) * run;
  }
  if (highBorder < highWindow) {
    trimmed.far = (highBorder - (float)origin) / (float)extent * 2.0f - 1.0f;
    trimmed.farTexture = span->nearTexture + (highBorder - lowWindow) / (highWindow - lowWindow) * run;
  }
  *span = trimmed;
  return std::max(lowBorder, lowWindow) < std::min(highBorder, highWindow);
}

// Narrows a glyph's quad to what of it can show; false when nothing can.
// The quad runs from left to right and from top down to bottom (device
// coordinates), its texture from cell's s0, t0 to s1, t1.
bool TrimGlyphQuad(int g, const GLint viewport[4], float* left, float* top, float* right, float* bottom,
                   float cell[4]) {
  const GlyphInk& ink = Ink.glyph[g];
  if (!ink.any) return false;
  if (g == 0) return true;  // one sample for the whole quad, and it takes ink
  QuadSpan across = {*left, *right, cell[0], cell[2]};
  QuadSpan down = {*bottom, *top, cell[3], cell[1]};  // device y grows upwards, t downwards
  if (!TrimSpan(&across, ink.column[0], ink.column[1], Ink.width, viewport[0], viewport[2])) return false;
  if (!TrimSpan(&down, ink.row[0], ink.row[1], Ink.height, viewport[1], viewport[3])) return false;
  *left = across.near;
  *right = across.far;
  cell[0] = across.nearTexture;
  cell[2] = across.farTexture;
  *bottom = down.near;
  *top = down.far;
  cell[3] = down.nearTexture;
  cell[1] = down.farTexture;
  return true;
}

// Builds and draws one line of glyphs with the given colours.
void DrawGlyphLine(const char* glyphs, int count, int x, int y, const LineColours& colours) {
  BeginScene();
  SetRenderTexture(0, FontTexture);
  if (glyphs == nullptr) count = 0;
  float top = float(120 - y) * 0.008333334f;
  float bottom = top - GLYPH_SIZE;
  bool bracketOpen = false;
  GLint viewport[4];
  bool trim = count > 0 && CanTrimGlyphs(viewport);
  for (int first = 0; first < count; first += TEXT_BATCH_GLYPHS) {
    VertexColour vertices[4 * TEXT_BATCH_GLYPHS];
    uint16_t indices[6 * TEXT_BATCH_GLYPHS];
    VertexColour bars[BRACKET_VERTICES * TEXT_BATCH_GLYPHS];
    uint16_t barIndices[BRACKET_INDICES * TEXT_BATCH_GLYPHS];
    memset(vertices, 0, sizeof(vertices));
    memset(bars, 0, sizeof(bars));
    int quads = 0;
    int barQuads = 0;
    int last = first + TEXT_BATCH_GLYPHS < count ? first + TEXT_BATCH_GLYPHS : count;
    for (int i = first; i < last; ++i) {
      int g = glyphs[i];
      float left = float(x - 160 + 10 * i) * 2.0f / float(SCREEN_XSIZE);
      float right = left + GLYPH_SIZE;
      uint32_t topColour = i == count - 1 ? colours.lastTop : colours.top;
      uint32_t bottomColour = i == count - 1 ? colours.lastBottom : colours.bottom;
      if (g == GLYPH_BRACKET) {
        bracketOpen = !bracketOpen;
        AddBracketBars(bars, barIndices, &barQuads, left, top, bracketOpen, topColour, bottomColour);
        continue;
      }
      float cell[4], glyphTop = top, glyphBottom = bottom;
      FindGlyphCell(g, cell);
      // Trimmed only in one colour: corners within the quad would need colours between its own.
      if (trim && g >= 0 && g < GLYPH_CODES && topColour == bottomColour &&
          !TrimGlyphQuad(g, viewport, &left, &glyphTop, &right, &glyphBottom, cell))
        continue;
      AddQuad(vertices, indices, &quads, left, glyphTop, right, glyphBottom, topColour, bottomColour, cell[0], cell[1],
              cell[2], cell[3]);
    }
    DrawFace(FVF_COLOUR, vertices, 4 * quads, indices, 6 * quads);
    if (barQuads > 0) {
      SetRenderTexture(0, nullptr);
      DrawFace(FVF_COLOUR, bars, 4 * barQuads, barIndices, 6 * barQuads);
      SetRenderTexture(0, FontTexture);
    }
  }
  EndScene();
}

}  // namespace

bool DrawWholeGlyphs = false;

void ForgetFontInk() { Ink = {}; }

char ConvertGlyph(char c) {
  unsigned char b = (unsigned char)c;
  if (b == ' ') return 0;
  if (b >= '0' && b <= '9') return char(b - 21);
  if (b >= ':' && b <= 'e') return char(b - 64);
  return c;
}

void SetGameText(const char* text, TextMenu* menu, int index, int length) {
  if (menu == nullptr || index < 0 || index >= menu->count || menu->items == nullptr) return;
  if (length < 0 || text == nullptr) length = 0;
  TextMenuItem* item = &menu->items[index];
  delete[] item->text;
  item->text = new char[length > 0 ? length : 1];
  item->length = length;
  for (int i = 0; i < length; ++i) item->text[i] = ConvertGlyph(text[i]);
}

void ReleaseTextMenu(TextMenu* menu) {
  if (menu->items != nullptr) {
    for (int i = 0; i < menu->count; ++i) delete[] menu->items[i].text;
  }
  delete[] menu->items;
  delete[] menu->selectFlags;
  menu->items = nullptr;
  menu->selectFlags = nullptr;
  menu->count = 0;
}

void TextMeDo(const char* text, TextMenu* menu, int count, int index, int length) {
  ReleaseTextMenu(menu);
  if (count < 0) count = 0;
  menu->count = count;
  menu->items = new TextMenuItem[count > 0 ? count : 1]();
  menu->selectFlags = new int32_t[count > 0 ? count : 1]();
  SetGameText(text, menu, index, length);
}

void SetMenuSelMode(TextMenu* menu, int index) {
  if (menu == nullptr || menu->selectFlags == nullptr || index < 0 || index >= menu->count) return;
  menu->selectFlags[index] = 1;
}

void DrawMenuText(const char* glyphs, int count, int x, int y, unsigned char highlight) {
  uint32_t colour = highlight == TEXT_YELLOW ? PackColour(255, 255, 255, 0) : PackColour(191, 255, 255, 255);
  DrawGlyphLine(glyphs, count, x, y, {colour, colour, colour, colour});
}

void DrawMenuTextFaded(const char* glyphs, int count, int x, int y) {
  uint32_t opaque = PackColour(255, 255, 255, 255);
  uint32_t last = PackColour(191, 255, 255, 255);
  DrawGlyphLine(glyphs, count, x, y, {opaque, opaque, last, last});
}

bool GetClippedAlphas(unsigned char fadeTop, unsigned char fadeBottom, uint8_t* topAlpha, uint8_t* bottomAlpha) {
  if ((fadeTop | fadeBottom) > 15) return false;
  auto alpha = [](int v) { return uint8_t((255 * v) / 16); };
  if (fadeTop > 8) {
    *topAlpha = 0;
    *bottomAlpha = alpha(16 - fadeTop);
  } else if (fadeBottom > 8) {
    *bottomAlpha = 0;
    *topAlpha = alpha(16 - fadeBottom);
  } else {
    *topAlpha = alpha(8 - fadeTop);
    *bottomAlpha = alpha(8 - fadeBottom);
  }
  return true;
}

void DrawMenuTextClipped(const char* glyphs, int count, int x, int y, unsigned char highlight, unsigned char fadeTop,
                         unsigned char fadeBottom) {
  uint8_t topAlpha, bottomAlpha;
  if (!GetClippedAlphas(fadeTop, fadeBottom, &topAlpha, &bottomAlpha)) return;
  uint32_t top = PackColour(topAlpha, 255, 255, 255);
  uint32_t bottom = PackColour(bottomAlpha, 255, 255, 255);
  DrawGlyphLine(glyphs, count, x, y, {top, bottom, top, bottom});
}
