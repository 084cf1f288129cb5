// The frame counter. Drawn frames are counted where every frame is presented
// (FlipScreen) and logic steps where each one runs, so a mode that catches
// up missed steps shows more steps than frames, and a slow machine shows
// fewer frames than the refresh rate.
#include "frontend/FrameCounter.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "frontend/Text.h"
#include "platform/Drawing.h"

bool FrameCounterShown = false;
int32_t DrawnFramesPerSecond = 0;
int32_t LogicStepsPerSecond = 0;

static uint64_t SecondStart = 0;  // counter value where the current second began
static int32_t FramesThisSecond = 0;
static int32_t StepsThisSecond = 0;

void ToggleFrameCounter() { FrameCounterShown = !FrameCounterShown; }

void CountLogicStep() { StepsThisSecond++; }

void CountDrawnFrame(uint64_t now, uint64_t frequency) {
  if (SecondStart == 0 || now < SecondStart) {
    // The first frame opens the first second; it is not counted in it.
    SecondStart = now;
    FramesThisSecond = 0;
    return;
  }
  FramesThisSecond++;
  uint64_t elapsed = now - SecondStart;
  if (frequency == 0 || elapsed < frequency) return;
  // Scaled to exactly one second, rounded, since the frame that closes a
  // second rarely lands on its end.
  DrawnFramesPerSecond = (int32_t)(((uint64_t)FramesThisSecond * frequency + elapsed / 2) / elapsed);
  LogicStepsPerSecond = (int32_t)(((uint64_t)StepsThisSecond * frequency + elapsed / 2) / elapsed);
  SecondStart = now;
  FramesThisSecond = 0;
  StepsThisSecond = 0;
}

void FormatFrameCounter(char* frames, char* steps) {
  snprintf(frames, 16, "FPS %d", (int)DrawnFramesPerSecond);
  snprintf(steps, 16, "LOGIC %d", (int)LogicStepsPerSecond);
}

// Draws one line so that its last glyph ends a few units from the right edge.
static void DrawRightAlignedLine(const char* text, int y) {
  char glyphs[16];
  int count = (int)strlen(text);
  for (int i = 0; i < count; i++) glyphs[i] = ConvertGlyph(text[i]);
  // The screen's right edge in text units, less the last glyph's quad
  // (0.08 of the device width of 2) and a margin of 3.
  int right = 160 + SCREEN_XSIZE / 2;
  int glyphWidth = (int)(0.04f * (float)SCREEN_XSIZE + 0.5f);
  DrawMenuText(glyphs, count, right - 3 - glyphWidth - 10 * (count - 1), y, 0);
}

void DrawFrameCounter() {
  if (!FrameCounterShown) return;
  // The frame's own state is saved whole and put back, so the counter
  // changes nothing the next frame relies on.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  char frames[16], steps[16];
  FormatFrameCounter(frames, steps);
  DrawRightAlignedLine(frames, 4);
  DrawRightAlignedLine(steps, 16);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}
