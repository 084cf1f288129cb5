// settings.ini: read once at start-up (created with the defaults on a first
// run) and written back at exit with a comment line above each setting.
#include "config/Userdata.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/Controls.h"
#include "config/Ini.h"
#include "config/RegularFile.h"
#include "platform/Drawing.h"

UserSettings Settings;
char gamePath[256];
char modsPath[256];

namespace {

const int DEFAULT_WINDOW_SCALE = 2;
const int DEFAULT_SCREEN_WIDTH = 320;
const int DEFAULT_REFRESH_RATE = 60;

// A size or rate of zero or below would open an empty window or divide by
// zero, so the game runs on the default while the file keeps the user's number.
int EffectiveOrDefault(int value, int fallback) { return value > 0 ? value : fallback; }

// A settings.ini that exists but cannot be read holds settings the game
// cannot see: it runs on the defaults and never writes over the file.
bool SettingsLeftAlone = false;

// What the user wrote for a number that is no 32-bit number ("abc", ten
// digits), written back as it was; empty when the number read says it all.
char WindowScaleText[INI_VALUE_MAX + 1];
char ScreenWidthText[INI_VALUE_MAX + 1];
char RefreshRateText[INI_VALUE_MAX + 1];

bool HoldsInt32(const char* text) {
  char* end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  return end != text && errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

// Keeps the user's text for a number the game cannot take as written; the
// number then reads as 0, so the game runs on the default.
void KeepOddNumber(IniParser& ini, const char* key, int* number, char* text) {
  text[0] = '\0';
  char value[INI_VALUE_MAX + 1];
  if (ini.GetString("Window", key, value) && !HoldsInt32(value)) {
    memcpy(text, value, sizeof(value));
    *number = 0;
  }
}

void SetSavedNumber(IniParser& ini, const char* key, int number, const char* text) {
  if (text[0] != '\0')
    ini.SetString("Window", key, text);
  else
    ini.SetInteger("Window", key, number);
}

void ApplyNumbers(int windowScale, int screenWidth, int refreshRate) {
  Settings.windowScaleSaved = windowScale;
  Settings.screenWidthSaved = screenWidth;
  Settings.refreshRateSaved = refreshRate;
  Settings.windowScale = EffectiveOrDefault(windowScale, DEFAULT_WINDOW_SCALE);
  Settings.screenWidth = EffectiveOrDefault(screenWidth, DEFAULT_SCREEN_WIDTH);
  Settings.refreshRate = EffectiveOrDefault(refreshRate, DEFAULT_REFRESH_RATE);
  SCREEN_XSIZE = Settings.screenWidth;
}

void ReadSettings(const char* path) {
  IniParser ini(path);
  bool flag = false;
  if (ini.GetBool("Game", "SkipStartMenu", &flag)) {
    Settings.skipStartMenu = flag;
    Settings.skipStartMenuSaved = flag;
  } else {
    Settings.skipStartMenu = false;
    Settings.skipStartMenuSaved = false;
  }
  // A key the first run does not write: read when the user wrote it.
  Settings.hudWritten = ini.GetBool("Game", "HUD", &flag);
  Settings.hud = !Settings.hudWritten || flag;
  Settings.fullScreen = ini.GetBool("Window", "FullScreen", &flag) && flag;
  Settings.borderless = ini.GetBool("Window", "Borderless", &flag) && flag;
  Settings.vSync = ini.GetBool("Window", "VSync", &flag) && flag;

  int windowScale = DEFAULT_WINDOW_SCALE;
  int screenWidth = DEFAULT_SCREEN_WIDTH;
  int refreshRate = DEFAULT_REFRESH_RATE;
  ini.GetInteger("Window", "WindowScale", &windowScale);
  ini.GetInteger("Window", "ScreenWidth", &screenWidth);
  ini.GetInteger("Window", "RefreshRate", &refreshRate);
  KeepOddNumber(ini, "WindowScale", &windowScale, WindowScaleText);
  KeepOddNumber(ini, "ScreenWidth", &screenWidth, ScreenWidthText);
  KeepOddNumber(ini, "RefreshRate", &refreshRate, RefreshRateText);
  ApplyNumbers(windowScale, screenWidth, refreshRate);
  ReadControls(&ini);
}

// The defaults of a first run; written to path only when it is given.
void CreateDefaultSettings(const char* path) {
  IniParser ini;
  Settings.skipStartMenu = true;
  Settings.skipStartMenuSaved = true;
  ini.SetBool("Game", "SkipStartMenu", true);
  Settings.hud = true;
  Settings.hudWritten = false;
  Settings.fullScreen = false;
  ini.SetBool("Window", "FullScreen", false);
  Settings.borderless = false;
  ini.SetBool("Window", "Borderless", false);
  Settings.vSync = true;
  ini.SetBool("Window", "VSync", true);
  ini.SetInteger("Window", "WindowScale", DEFAULT_WINDOW_SCALE);
  ini.SetInteger("Window", "ScreenWidth", DEFAULT_SCREEN_WIDTH);
  ini.SetInteger("Window", "RefreshRate", DEFAULT_REFRESH_RATE);
  ApplyNumbers(DEFAULT_WINDOW_SCALE, DEFAULT_SCREEN_WIDTH, DEFAULT_REFRESH_RATE);
  ReadControls(&ini);
  if (path) ini.Write(path);
}

}  // namespace

void InitUserdata() {
  gamePath[0] = '\0';
  modsPath[0] = '\0';
  WindowScaleText[0] = ScreenWidthText[0] = RefreshRateText[0] = '\0';
  const char* path = "settings.ini";
  FileState state;
  FILE* file = OpenRegularFile(path, &state);
  SettingsLeftAlone = state == FILE_UNUSABLE;
  if (file) {
    fclose(file);
    ReadSettings(path);
  } else {
    CreateDefaultSettings(SettingsLeftAlone ? nullptr : path);
  }
}

void WriteSettings() {
  if (SettingsLeftAlone) return;
  IniParser ini;
  ini.SetComment("Game", "SSMenuComment", "If set to true, disables the start menu");
  ini.SetBool("Game", "SkipStartMenu", Settings.skipStartMenuSaved);
  if (Settings.hudWritten) {
    ini.SetComment("Game", "HUDComment", "If set to false, hides the rings, clock and pause text");
    ini.SetBool("Game", "HUD", Settings.hud);
  }
  ini.SetComment("Window", "FSComment", "Determines if the window will be fullscreen or not");
  ini.SetBool("Window", "FullScreen", Settings.fullScreen);
  ini.SetComment("Window", "BLComment", "Determines if the window will be borderless or not");
  ini.SetBool("Window", "Borderless", Settings.borderless);
  ini.SetComment("Window", "VSComment", "Determines if VSync will be active or not");
  ini.SetBool("Window", "VSync", Settings.vSync);
  ini.SetComment("Window", "WSComment", "How big the window will be");
  SetSavedNumber(ini, "WindowScale", Settings.windowScaleSaved, WindowScaleText);
  ini.SetComment("Window", "SWComment", "How wide the base screen will be in pixels");
  SetSavedNumber(ini, "ScreenWidth", Settings.screenWidthSaved, ScreenWidthText);
  ini.SetComment("Window", "RRComment", "Determines the target FPS");
  SetSavedNumber(ini, "RefreshRate", Settings.refreshRateSaved, RefreshRateText);
  WriteControls(&ini);

  char path[sizeof(gamePath) + 16];
  snprintf(path, sizeof(path), "%ssettings.ini", gamePath);
  ini.Write(path);
}
