// settings.ini: read once at start-up (created with the defaults on a first
// run) and written back at exit with a comment line above each setting.
#include "config/Userdata.h"

#include <cstdint>
#include <cstdio>

#include "config/Ini.h"
#include "platform/Drawing.h"

UserSettings Settings;
char gamePath[256];
char modsPath[256];

namespace {

const int kDefaultWindowScale = 2;
const int kDefaultScreenWidth = 320;
const int kDefaultRefreshRate = 60;

// A size or rate of zero or below would open an empty window or divide by
// zero, so the game runs on the default while the file keeps the user's number.
int EffectiveOrDefault(int value, int fallback) {
  return value > 0 ? value : fallback;
}

void ApplyNumbers(int windowScale, int screenWidth, int refreshRate) {
  Settings.windowScaleSaved = windowScale;
  Settings.screenWidthSaved = screenWidth;
  Settings.refreshRateSaved = refreshRate;
  Settings.windowScale = EffectiveOrDefault(windowScale, kDefaultWindowScale);
  Settings.screenWidth = EffectiveOrDefault(screenWidth, kDefaultScreenWidth);
  Settings.refreshRate = EffectiveOrDefault(refreshRate, kDefaultRefreshRate);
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

  int windowScale = kDefaultWindowScale;
  int screenWidth = kDefaultScreenWidth;
  int refreshRate = kDefaultRefreshRate;
  ini.GetInteger("Window", "WindowScale", &windowScale);
  ini.GetInteger("Window", "ScreenWidth", &screenWidth);
  ini.GetInteger("Window", "RefreshRate", &refreshRate);
  ApplyNumbers(windowScale, screenWidth, refreshRate);
}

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
  ini.SetInteger("Window", "WindowScale", kDefaultWindowScale);
  ini.SetInteger("Window", "ScreenWidth", kDefaultScreenWidth);
  ini.SetInteger("Window", "RefreshRate", kDefaultRefreshRate);
  ApplyNumbers(kDefaultWindowScale, kDefaultScreenWidth, kDefaultRefreshRate);
  ini.Write(path);
}

}  // namespace

void InitUserdata() {
  gamePath[0] = '\0';
  modsPath[0] = '\0';
  const char* path = "settings.ini";
  FILE* file = fopen(path, "rb");
  if (file) {
    fclose(file);
    ReadSettings(path);
  } else {
    CreateDefaultSettings(path);
  }
}

void WriteSettings() {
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
  ini.SetInteger("Window", "WindowScale", Settings.windowScaleSaved);
  ini.SetComment("Window", "SWComment", "How wide the base screen will be in pixels");
  ini.SetInteger("Window", "ScreenWidth", Settings.screenWidthSaved);
  ini.SetComment("Window", "RRComment", "Determines the target FPS");
  ini.SetInteger("Window", "RefreshRate", Settings.refreshRateSaved);

  char path[sizeof(gamePath) + 16];
  snprintf(path, sizeof(path), "%ssettings.ini", gamePath);
  ini.Write(path);
}
