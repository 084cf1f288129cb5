// The nine game buttons, read from SDL's keyboard-state array and from every
// plugged-in gamepad. A button is held while its key or any pad control
// mapped onto it is down, so the press edges do not care which device pressed.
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

// The buttons by their index in InputData (CheckKeyPress takes ranges of them).
enum {
  BUTTON_LEFT,
  BUTTON_RIGHT,
  BUTTON_UP,
  BUTTON_DOWN,
  BUTTON_ENTER,         // pause; choose in menus
  BUTTON_JUMP,          // left Ctrl
  BUTTON_DEBUG,         // left Shift: debug mode on and off
  BUTTON_CAMERA_LEFT,   // Z: turns the camera (flies vertically in debug mode)
  BUTTON_CAMERA_RIGHT,  // X: turns the camera the other way
  INPUT_BUTTON_COUNT,
};

// The pad controls that can drive a button: SDL's game-controller buttons
// in SDL's own order (A first, D-pad right last), then the two triggers.
enum {
  PAD_BUTTON_COUNT = 15,
  PAD_LEFT_TRIGGER = PAD_BUTTON_COUNT,
  PAD_RIGHT_TRIGGER,
  PAD_CONTROL_COUNT,
};
enum { PAD_NONE = -1 };    // a pad control that drives no button
enum { GAMEPAD_MAX = 8 };  // pads read at once; more are left unopened

extern const uint8_t* keys;                     // SDL keyboard state; null until input is set up
extern int32_t InputPress[INPUT_BUTTON_COUNT];  // press memory shared by every record
extern bool InputEnabled;                       // window has keyboard focus (reads ignore it)
extern InputData MGameInput;                    // the main game's buttons
extern InputData TitleInput;                    // the title screen's buttons

// Which key and which pad controls drive each button.
struct ControlMap {
  int scancodes[INPUT_BUTTON_COUNT];     // the key of each button
  int8_t padButtons[PAD_CONTROL_COUNT];  // the button of each pad control, or PAD_NONE
};
extern const ControlMap DefaultControls;
extern ControlMap Controls;  // in force; settings.ini may change it at start-up

bool InitInputDevice();
void ReleaseInputDevice();
void EnableInput();
void DisableInput();
// Held state of all nine buttons.
void CheckInput(InputData* data);
// Rewrites buttons first..last-1 so each reads 1 only on its press frame.
void CheckKeyPress(InputData* data, uint8_t first, uint8_t last);

// Puts every key and pad control back on its default button.
void ResetControls();
// Hot-plugging: opens the game controller at SDL's device index (once), and
// closes the one with the given joystick instance id.
void OpenGamepad(int deviceIndex);
void CloseGamepad(int32_t instanceId);
// How many pads are open now. No caller in the game; for the tests.
int CountGamepads();
// Which of the four arrows a stick position (SDL's -32768..32767, y down)
// presses: none inside the dead zone, else the one or two nearest its
// direction in eight sectors. held is left, right, up, down.
void ReadStickArrows(int x, int y, bool held[4]);
