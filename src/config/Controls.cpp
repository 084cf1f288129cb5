// [Controls] in settings.ini. Keys are named with SDL's key names, read
// under the keyboard layout in use, so "Z" is the key that shows Z. Pad
// controls name one of the nine buttons, or None. Nothing here is ever
// written unless the user wrote it: the first-run file has no [Controls],
// and a file that has one gets back exactly the entries it held.
#include "config/Controls.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <cstring>

#include "platform/Input.h"

const char* const ButtonSettingNames[INPUT_BUTTON_COUNT] = {
    "Left", "Right", "Up", "Down", "Enter", "Jump", "Debug", "CameraLeft", "CameraRight",
};

const char* const PadSettingNames[PAD_CONTROL_COUNT] = {
    "PadA",
    "PadB",
    "PadX",
    "PadY",
    "PadBack",
    "PadGuide",
    "PadStart",
    "PadLeftStick",
    "PadRightStick",
    "PadLeftShoulder",
    "PadRightShoulder",
    "PadDPadUp",
    "PadDPadDown",
    "PadDPadLeft",
    "PadDPadRight",
    "PadLeftTrigger",
    "PadRightTrigger",
};

static const char CONTROLS_SECTION[] = "Controls";

// The entries of [Controls] as the user wrote them.
static IniParser WrittenControls;

int FindKeyScancode(const char* name) {
  if (!name || !name[0]) return 0;
  SDL_Keycode key = SDL_GetKeyFromName(name);
  if (key == SDLK_UNKNOWN) return 0;
  // The key under the layout in use; before SDL's video has read the layout
  // (or for a key the layout lacks) the name is taken as SDL's own name of
  // the key's place on a US keyboard.
  SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
  if (scancode == SDL_SCANCODE_UNKNOWN) scancode = SDL_GetScancodeFromName(name);
  return scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES ? (int)scancode : 0;
}

// The button a pad entry names: an index, PAD_NONE for "None", or false for
// a name that is neither.
static bool FindButtonByName(const char* name, int* button) {
  if (strcasecmp(name, "None") == 0) {
    *button = PAD_NONE;
    return true;
  }
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) {
    if (strcasecmp(name, ButtonSettingNames[i]) == 0) {
      *button = i;
      return true;
    }
  }
  return false;
}

void ReadControls(IniParser* ini) {
  ResetControls();
  WrittenControls.items.clear();
  for (const IniParser::ConfigItem& item : ini->items) {
    if (strcmp(item.section, CONTROLS_SECTION) == 0) WrittenControls.items.push_back(item);
  }

  // A key written for two buttons belongs to the first of them in button
  // order; the other keeps its default, so no button is left without a key.
  bool taken[SDL_NUM_SCANCODES] = {};
  char value[INI_VALUE_MAX + 1];
  for (int i = 0; i < INPUT_BUTTON_COUNT; i++) {
    if (!ini->GetString(CONTROLS_SECTION, ButtonSettingNames[i], value)) continue;
    int scancode = FindKeyScancode(value);
    if (scancode == 0 || taken[scancode]) continue;
    taken[scancode] = true;
    Controls.scancodes[i] = scancode;
  }
  for (int i = 0; i < PAD_CONTROL_COUNT; i++) {
    int button = PAD_NONE;
    if (ini->GetString(CONTROLS_SECTION, PadSettingNames[i], value) && FindButtonByName(value, &button))
      Controls.padButtons[i] = (int8_t)button;
  }
}

void WriteControls(IniParser* ini) {
  for (const IniParser::ConfigItem& item : WrittenControls.items) ini->items.push_back(item);
}
