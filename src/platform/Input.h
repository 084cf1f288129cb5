// The nine game buttons, read from SDL's keyboard-state array.
#pragma once
#include <cstdint>

// One frame of the game's buttons, each 0 or 1. The field order is the
// button index used by CheckKeyPress.
struct InputData {
  int32_t left;
  int32_t right;
  int32_t up;
  int32_t down;
  int32_t enter;
  int32_t leftCtrl;
  int32_t leftShift;
  int32_t keyZ;
  int32_t keyX;
};

enum { INPUT_BUTTON_COUNT = 9 };

extern const uint8_t* keys;       // SDL keyboard state; null until input is set up
extern int32_t InputPress[INPUT_BUTTON_COUNT];  // press memory shared by every record
extern bool InputEnabled;         // window has keyboard focus (reads ignore it)
extern InputData MGameInput;      // the main game's buttons
extern InputData TitleInput;      // the title screen's buttons

bool InitInputDevice();
void ReleaseInputDevice();
void EnableInput();
void DisableInput();
// Held state of all nine buttons.
void CheckInput(InputData* data);
// Rewrites buttons first..last-1 so each reads 1 only on its press frame.
void CheckKeyPress(InputData* data, uint8_t first, uint8_t last);
