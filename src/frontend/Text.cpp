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

// Builds and draws one line of glyphs with the given colours.
void DrawGlyphLine(const char* glyphs, int count, int x, int y, const LineColours& colours) {
  BeginScene();
  SetRenderTexture(0, FontTexture);
  if (glyphs == nullptr) count = 0;
  float top = float(120 - y) * 0.008333334f;
  float bottom = top - GLYPH_SIZE;
  bool bracketOpen = false;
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
      float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
      if (g != 0) {
        s0 = float((g - 1) % 6) * GLYPH_CELL;
        t0 = float((g - 1) / 6) * GLYPH_CELL;
        s1 = s0 + GLYPH_CELL;
        t1 = t0 + GLYPH_CELL;
      }
      AddQuad(vertices, indices, &quads, left, top, right, bottom, topColour, bottomColour, s0, t0, s1, t1);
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
