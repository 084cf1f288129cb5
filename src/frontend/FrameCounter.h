// The frame counter that F3 shows and hides: frames drawn and logic steps run
// in each second, drawn with the bitmap font in the top-right corner.
#pragma once
#include <cstdint>

extern bool FrameCounterShown;        // F3 flips it; starts hidden every run
extern int32_t DrawnFramesPerSecond;  // figures of the last whole second
extern int32_t LogicStepsPerSecond;

void ToggleFrameCounter();
// One logic step of the current mode has run.
void CountLogicStep();
// One frame was presented at performance-counter value now; once a second
// has gone by, the figures become that second's counts.
void CountDrawnFrame(uint64_t now, uint64_t frequency);
// Draws the two figures over the finished picture, leaving the GL state as
// it found it. Does nothing while the counter is hidden.
void DrawFrameCounter();
// The counter's two lines as plain text ("FPS 60", "LOGIC 60"); 16 bytes each.
void FormatFrameCounter(char* frames, char* steps);
