// The main game's heads-up display: the rings collected and the clock in the
// top-left corner, "PAUSE" in the middle while paused and "DEBUG" while the
// debug mode is on, all in the bitmap font. Shown unless settings.ini's
// [Game] section says HUD=false.
#pragma once
#include <cstdint>

// Where the HUD's lines sit on the virtual screen (240 high, centred on x 160).
constexpr int HUD_MARGIN = 8;    // from the screen's left and top edges
constexpr int HUD_LINE = 13;     // from one line's top to the next
constexpr int HUD_VALUE_X = 60;  // where the values start, right of the margin

// The clock as minutes, seconds and hundredths: "M:SS.HH" (minutes as many
// digits as they take). Writes at most size bytes with the ending zero;
// returns the length written.
int FormatHudClock(char* out, int size, uint8_t minutes, uint8_t seconds, uint8_t hundredths);
// Draws the HUD over the drawn main-game frame (2D overlay set-up included).
void DrawHud();
