// The HUD's text sits on dark see-through panels, so that the yellow and
// white lines read over the bright sky as over the ground. The font holds
// capitals, digits and the space only, so the clock's colon and point are
// drawn as small squares in the text's colour, each over a dark square as
// the font's glyphs have their dark rim.
#include "frontend/Hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "config/Userdata.h"
#include "core/KeltoEngine.h"
#include "frontend/Text.h"
#include "platform/Drawing.h"
#include "world/Object.h"
#include "world/Player.h"

namespace {

constexpr unsigned char HUD_YELLOW = TEXT_YELLOW;
constexpr unsigned char HUD_WHITE = 0;  // white at alpha 191
constexpr int HUD_TEXT_LIMIT = 24;
// The font's ink within a glyph, in virtual units: centred 5 across the
// pen's 10-unit advance, its capitals from 0.9 to 7.5 below the line's top.
constexpr float INK_MIDDLE_X = 5.0f;
constexpr float DOT_SIZE = 1.6f;              // a separator square's side
constexpr float DOT_RIM = 0.6f;               // its dark rim
constexpr uint32_t DOT_COLOUR = 0xBFFFFFFFu;  // the white text's colour
constexpr uint32_t RIM_COLOUR = 0xCC000000u;
constexpr uint32_t PANEL_COLOUR = 0x73000000u;  // black at alpha 0.45
constexpr float PANEL_PAD = 3.0f;               // the panel's margin around the text

// A separator's squares, as offsets of their middles below the line's top.
struct Separator {
  char symbol;
  float dots[2];
  int count;
};
constexpr Separator SEPARATORS[] = {{':', {2.8f, 6.2f}, 2}, {'.', {6.8f, 0}, 1}};

// Adds the rectangle [x0, x1] x [y0, y1] of the virtual screen as a quad.
void AddRect(VertexColour* v, uint16_t* index, int* quads, float x0, float y0, float x1, float y1, uint32_t colour) {
  // Device coordinates of the virtual screen: x about 160, y down from 120.
  float left = (x0 - 160.0f) * 2.0f / (float)SCREEN_XSIZE;
  float right = (x1 - 160.0f) * 2.0f / (float)SCREEN_XSIZE;
  float top = (120.0f - y0) / 120.0f, bottom = (120.0f - y1) / 120.0f;
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  int n = 4 * *quads;
  for (int i = 0; i < 4; i++) {
    VertexColour* c = &v[n + i];
    memset(c, 0, sizeof *c);
    c->x = corners[i][0];
    c->y = corners[i][1];
    c->z = 1.0f;
    c->colour = colour;
  }
  const uint16_t order[6] = {0, 1, 2, 1, 3, 2};
  for (int i = 0; i < 6; i++) index[6 * *quads + i] = (uint16_t)(n + order[i]);
  ++*quads;
}

void AddSquare(VertexColour* v, uint16_t* index, int* quads, float x, float y, float half, uint32_t colour) {
  AddRect(v, index, quads, x - half, y - half, x + half, y + half, colour);
}

// A dark panel under text that spans [x0, x1] across and lines high.
void DrawPanel(float x0, float y0, float x1, int lines) {
  VertexColour v[4];
  uint16_t index[6];
  int quads = 0;
  float y1 = y0 + (float)(HUD_LINE * (lines - 1)) + 9.6f;
  AddRect(v, index, &quads, x0 - PANEL_PAD, y0 - PANEL_PAD, x1 + PANEL_PAD, y1 + PANEL_PAD, PANEL_COLOUR);
  BeginScene();
  SetRenderTexture(0, nullptr);
  DrawFace(FVF_COLOUR, v, 4, index, 6);
  EndScene();
}

// The width a line of text takes: 10 units a glyph, the last one's ink 8 wide.
float FindTextWidth(const char* text) {
  int n = (int)strlen(text);
  return n > 0 ? (float)(10 * n - 2) : 0.0f;
}

// Draws a line of text at (x, y); its colons and points as squares.
void DrawHudText(const char* text, int x, int y, unsigned char highlight) {
  char glyphs[HUD_TEXT_LIMIT];
  int count = 0;
  VertexColour squares[4 * 2 * 2 * HUD_TEXT_LIMIT];
  uint16_t indices[6 * 2 * 2 * HUD_TEXT_LIMIT];
  int rims = 0;
  for (; count < HUD_TEXT_LIMIT && text[count]; count++) {
    glyphs[count] = ConvertGlyph(text[count]);
    for (const Separator& s : SEPARATORS) {
      if (text[count] != s.symbol) continue;
      glyphs[count] = 0;
      for (int d = 0; d < s.count; d++)
        AddSquare(squares, indices, &rims, (float)(x + 10 * count) + INK_MIDDLE_X, (float)y + s.dots[d],
                  DOT_SIZE * 0.5f + DOT_RIM, RIM_COLOUR);
    }
  }
  // The white squares follow their rims in the same arrays.
  int quads = rims;
  for (int i = 0; i < count; i++)
    for (const Separator& s : SEPARATORS)
      if (text[i] == s.symbol)
        for (int d = 0; d < s.count; d++)
          AddSquare(squares, indices, &quads, (float)(x + 10 * i) + INK_MIDDLE_X, (float)y + s.dots[d], DOT_SIZE * 0.5f,
                    DOT_COLOUR);
  DrawMenuText(glyphs, count, x, y, highlight);
  if (quads == 0) return;
  BeginScene();
  SetRenderTexture(0, nullptr);
  DrawFace(FVF_COLOUR, squares, 4 * quads, indices, 6 * quads);
  EndScene();
}

}  // namespace

int FormatHudClock(char* out, int size, uint8_t minutes, uint8_t seconds, uint8_t hundredths) {
  int written = snprintf(out, (size_t)size, "%u:%02u.%02u", minutes, seconds, hundredths);
  return written < 0 ? 0 : (written < size ? written : size - 1);
}

void DrawHud() {
  SetSceneRenderProperties(SCENE_OVERLAY);
  // The screen's left edge: x 160 is the middle of a screen SCREEN_XSIZE wide.
  int left = 160 - SCREEN_XSIZE / 2 + HUD_MARGIN;
  char rings[HUD_TEXT_LIMIT], clock[HUD_TEXT_LIMIT];
  snprintf(rings, sizeof rings, "%d", (int)RingsCollected);
  FormatHudClock(clock, sizeof clock, Minutes, Seconds, SmallSeconds);
  float widest = std::fmax(FindTextWidth(rings), FindTextWidth(clock)) + (float)HUD_VALUE_X;
  if (Debug != 0) widest = std::fmax(widest, FindTextWidth("DEBUG"));
  DrawPanel((float)left, (float)HUD_MARGIN, (float)left + widest, Debug != 0 ? 3 : 2);
  DrawHudText("RINGS", left, HUD_MARGIN, HUD_YELLOW);
  DrawHudText(rings, left + HUD_VALUE_X, HUD_MARGIN, HUD_WHITE);
  DrawHudText("TIME", left, HUD_MARGIN + HUD_LINE, HUD_YELLOW);
  DrawHudText(clock, left + HUD_VALUE_X, HUD_MARGIN + HUD_LINE, HUD_WHITE);
  if (Debug != 0) DrawHudText("DEBUG", left, HUD_MARGIN + 2 * HUD_LINE, HUD_YELLOW);
  // "PAUSE" in the middle: five glyphs of 10 units, a glyph 9.6 high.
  if (PauseV != 0) {
    DrawPanel(135.0f, 115.0f, 135.0f + FindTextWidth("PAUSE"), 1);
    DrawHudText("PAUSE", 135, 115, HUD_YELLOW);
  }
}
