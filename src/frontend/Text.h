// Bitmap text: the menu record, the conversion of plain text into the font's
// glyph codes, and the three line drawers of the title screen.
#pragma once
#include <cstdint>

// One menu line: its glyph codes, owned by the line.
struct TextMenuItem {
  char* text;      // glyph codes, one signed byte each
  int32_t length;  // number of glyph codes
};

// A menu: its lines and how they are laid out and highlighted.
struct TextMenu {
  TextMenuItem* items;    // count lines, top to bottom, owned
  int32_t* selectFlags;   // per line: 1 marks a heading, else 0; owned
  int32_t count;          // number of lines
  uint8_t alignment;      // a MENU_ALIGN_* value; any other is left-aligned
  uint8_t highlightMode;  // a MENU_HIGHLIGHT_* value: which lines are highlighted or faded
  int32_t selection;      // the cursor line
  int32_t marked;         // a second, marked line
};

// Where a menu line stands against its x.
enum { MENU_ALIGN_LEFT = 0, MENU_ALIGN_RIGHT = 1, MENU_ALIGN_CENTRE = 2 };
// Which menu lines stand out: the cursor line; the cursor and the marked
// line; or the cursor line with the marked line (the heading above it)
// faded. The menu drawers draw nothing for other values.
enum { MENU_HIGHLIGHT_SELECTION = 1, MENU_HIGHLIGHT_MARKED = 2, MENU_HIGHLIGHT_HEADING = 3 };
// DrawMenuText's highlight that draws a line opaque yellow.
enum { TEXT_YELLOW = 8 };

// The bracket glyph: the font's one symbol besides letters and digits.
enum { GLYPH_BRACKET = 37 };

// Converts one byte of plain text into its glyph code.
char ConvertGlyph(char c);
// Gives line index a fresh array of the glyph codes of exactly the first
// length bytes of text, releasing the line's previous array. An index
// outside the menu's lines changes nothing.
void SetGameText(const char* text, TextMenu* menu, int index, int length);
// Rebuilds menu with count empty lines and all flags 0 (releasing what it
// held before), then fills line index from text. The menu must be zeroed or
// built before.
void TextMeDo(const char* text, TextMenu* menu, int count, int index, int length);
// Releases a menu's arrays and leaves it with no lines.
void ReleaseTextMenu(TextMenu* menu);
// Marks line index as a heading.
void SetMenuSelMode(TextMenu* menu, int index);

// Set, every glyph is drawn as its whole quad (the reference the trimmed
// quads are compared with); clear by default. The drawers otherwise draw a
// one-coloured glyph over only the pixels its ink can reach.
extern bool DrawWholeGlyphs;
// Forgets what was read of the font texture's ink; run when the font is
// (re)loaded.
void ForgetFontInk();

// The drawers write device coordinates straight into their vertices, so the
// caller sets the 2D overlay transforms first (SetSceneRenderProperties(0)).
// highlight TEXT_YELLOW draws the line opaque yellow, any other value white at alpha 191.
void DrawMenuText(const char* glyphs, int count, int x, int y, unsigned char highlight);
// Opaque white, the last glyph at alpha 191.
void DrawMenuTextFaded(const char* glyphs, int count, int x, int y);
// White, faded out towards a clipping edge; fades above 15 draw nothing.
void DrawMenuTextClipped(const char* glyphs, int count, int x, int y, unsigned char highlight, unsigned char fadeTop,
                         unsigned char fadeBottom);
// The alphas of the top and bottom corners of a clipped line's glyphs;
// false when the line is not drawn at all.
bool GetClippedAlphas(unsigned char fadeTop, unsigned char fadeBottom, uint8_t* topAlpha, uint8_t* bottomAlpha);
