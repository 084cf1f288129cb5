#include "platform/Input.h"

#include <SDL2/SDL.h>

#include <cmath>

const uint8_t* keys = nullptr;
int32_t InputPress[INPUT_BUTTON_COUNT];
bool InputEnabled = true;
InputData MGameInput;
InputData TitleInput;

// The pad controls start with SDL's buttons A to D-pad right, in SDL's order.
static_assert(PAD_BUTTON_COUNT == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, "pad buttons are SDL's");

// Every face button jumps, Start pauses and chooses, Back switches the
// debug mode, the shoulders and triggers turn the camera, the D-pad is the
// arrows. Keys and pad controls are in SDL's order.
const ControlMap DefaultControls = {
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL,
     SDL_SCANCODE_LSHIFT, SDL_SCANCODE_Z, SDL_SCANCODE_X},
    {
        BUTTON_JUMP,          // A
        BUTTON_JUMP,          // B
        BUTTON_JUMP,          // X
        BUTTON_JUMP,          // Y
        BUTTON_DEBUG,         // Back
        PAD_NONE,             // Guide, which desktops keep for themselves
        BUTTON_ENTER,         // Start
        PAD_NONE,             // left stick pressed
        PAD_NONE,             // right stick pressed
        BUTTON_CAMERA_LEFT,   // left shoulder
        BUTTON_CAMERA_RIGHT,  // right shoulder
        BUTTON_UP,            // D-pad up
        BUTTON_DOWN,          // D-pad down
        BUTTON_LEFT,          // D-pad left
        BUTTON_RIGHT,         // D-pad right
        BUTTON_CAMERA_LEFT,   // left trigger
        BUTTON_CAMERA_RIGHT,  // right trigger
    },
};
ControlMap Controls = DefaultControls;

// A stick must leave this much of its travel before it counts, so a worn
// stick resting a little off centre does not walk the player.
static const float STICK_DEAD_ZONE = 8000.0f;
// A trigger counts as a button once pressed more than half way.
static const int TRIGGER_THRESHOLD = 16384;

static SDL_GameController* Gamepads[GAMEPAD_MAX];
static bool GamepadSubsystemStarted = false;

void ResetControls() { Controls = DefaultControls; }

bool InitInputDevice() {
  keys = SDL_GetKeyboardState(nullptr);
  // Pads are a bonus: without the subsystem the keyboard still plays. Pads
  // already plugged in also arrive as device-added events.
  if (!GamepadSubsystemStarted && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    GamepadSubsystemStarted = true;
    for (int i = 0; i < SDL_NumJoysticks(); i++) OpenGamepad(i);
  }
  return keys != nullptr;
}

void ReleaseInputDevice() {
  keys = nullptr;
  for (SDL_GameController*& pad : Gamepads) {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  if (GamepadSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  GamepadSubsystemStarted = false;
}

void EnableInput() { InputEnabled = true; }

void DisableInput() { InputEnabled = false; }

static SDL_JoystickID GetGamepadId(SDL_GameController* pad) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

void OpenGamepad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  int freeSlot = -1;
  for (int i = 0; i < GAMEPAD_MAX; i++) {
    if (Gamepads[i] && GetGamepadId(Gamepads[i]) == id) return;
    if (!Gamepads[i] && freeSlot < 0) freeSlot = i;
  }
  if (freeSlot >= 0) Gamepads[freeSlot] = SDL_GameControllerOpen(deviceIndex);
}

void CloseGamepad(int32_t instanceId) {
  for (SDL_GameController*& pad : Gamepads) {
    if (pad && GetGamepadId(pad) == instanceId) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  }
}

int CountGamepads() {
  int count = 0;
  for (SDL_GameController* pad : Gamepads) count += pad ? 1 : 0;
  return count;
}

void ReadStickArrows(int x, int y, bool held[4]) {
  held[0] = held[1] = held[2] = held[3] = false;
  float fx = (float)x, fy = (float)y;
  float length = std::sqrt(fx * fx + fy * fy);
  if (length <= STICK_DEAD_ZONE) return;
  // An axis counts when the stick points within 67.5 degrees of it, which
  // splits the circle into eight equal sectors: four straight, four diagonal.
  float least = length * 0.38268343f;  // sin 22.5 degrees
  held[0] = fx < -least;
  held[1] = fx > least;
  held[2] = fy < -least;
  held[3] = fy > least;
}

// Adds what one pad holds to the buttons.
static void ReadGamepad(SDL_GameController* pad, bool held[INPUT_BUTTON_COUNT]) {
  for (int control = 0; control < PAD_CONTROL_COUNT; control++) {
    int button = Controls.padButtons[control];
    if (button < 0 || button >= INPUT_BUTTON_COUNT) continue;
    bool down;
    if (control == PAD_LEFT_TRIGGER)
      down = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TRIGGER_THRESHOLD;
    else if (control == PAD_RIGHT_TRIGGER)
      down = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TRIGGER_THRESHOLD;
    else
      down = SDL_GameControllerGetButton(pad, (SDL_GameControllerButton)control) != 0;
    if (down) held[button] = true;
  }
  bool arrows[4];
  ReadStickArrows(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                  SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), arrows);
  for (int i = 0; i < 4; i++) held[i] = held[i] || arrows[i];
  // The right stick turns the camera, sideways only.
  int turn = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  if (turn < -STICK_DEAD_ZONE) held[BUTTON_CAMERA_LEFT] = true;
  if (turn > STICK_DEAD_ZONE) held[BUTTON_CAMERA_RIGHT] = true;
}

// What every device holds now, button by button.
static void ReadHeldButtons(bool held[INPUT_BUTTON_COUNT]) {
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) {
    int scancode = Controls.scancodes[i];
    held[i] = scancode > 0 && scancode < SDL_NUM_SCANCODES && keys[scancode] != 0;
  }
  for (SDL_GameController* pad : Gamepads) {
    if (pad) ReadGamepad(pad, held);
  }
}

// The record's fields in button order, so a button index names a field.
static int32_t InputData::*const ButtonFields[INPUT_BUTTON_COUNT] = {
    &InputData::left,     &InputData::right,     &InputData::up,   &InputData::down, &InputData::enter,
    &InputData::leftCtrl, &InputData::leftShift, &InputData::keyZ, &InputData::keyX,
};

void CheckInput(InputData* data) {
  SDL_PumpEvents();
  if (!keys) return;
  bool held[INPUT_BUTTON_COUNT];
  ReadHeldButtons(held);
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) data->*ButtonFields[i] = held[i] ? 1 : 0;
}

void CheckKeyPress(InputData* data, uint8_t first, uint8_t last) {
  SDL_PumpEvents();
  if (!keys) return;
  // A range past the ninth button names nothing; stop there rather than
  // read and write beyond the record.
  if (last > INPUT_BUTTON_COUNT) last = INPUT_BUTTON_COUNT;
  bool held[INPUT_BUTTON_COUNT];
  ReadHeldButtons(held);
  for (int i = first; i < last; i++) {
    int32_t& button = data->*ButtonFields[i];
    if (held[i]) {
      if (!InputPress[i]) {
        InputPress[i] = 1;
        button = 1;
      } else {
        button = 0;
      }
    } else {
      button = 0;
      InputPress[i] = 0;
    }
  }
}
