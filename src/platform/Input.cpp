#include "platform/Input.h"

#include <SDL2/SDL.h>

const uint8_t* keys = nullptr;
int32_t InputPress[INPUT_BUTTON_COUNT];
bool InputEnabled = true;
InputData MGameInput;
InputData TitleInput;

// Scancode of each button, in the field order of InputData.
static const int ButtonScancodes[INPUT_BUTTON_COUNT] = {
    SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,
    SDL_SCANCODE_DOWN,   SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_Z,      SDL_SCANCODE_X,
};

bool InitInputDevice() {
  keys = SDL_GetKeyboardState(nullptr);
  return keys != nullptr;
}

void ReleaseInputDevice() { keys = nullptr; }

void EnableInput() { InputEnabled = true; }

void DisableInput() { InputEnabled = false; }

// The record's fields in button order, so a button index names a field.
static int32_t InputData::*const ButtonFields[INPUT_BUTTON_COUNT] = {
    &InputData::left,     &InputData::right,     &InputData::up,
    &InputData::down,     &InputData::enter,     &InputData::leftCtrl,
    &InputData::leftShift, &InputData::keyZ,     &InputData::keyX,
};

void CheckInput(InputData* data) {
  SDL_PumpEvents();
  if (!keys) return;
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++)
    data->*ButtonFields[i] = keys[ButtonScancodes[i]] ? 1 : 0;
}

void CheckKeyPress(InputData* data, uint8_t first, uint8_t last) {
  SDL_PumpEvents();
  if (!keys) return;
  // A range past the ninth button names nothing; stop there rather than
  // read and write beyond the record.
  if (last > INPUT_BUTTON_COUNT) last = INPUT_BUTTON_COUNT;
  for (int i = first; i < last; i++) {
    int32_t& button = data->*ButtonFields[i];
    if (keys[ButtonScancodes[i]]) {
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
