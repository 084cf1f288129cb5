// The user's settings: the global record and settings.ini.
#pragma once

// User settings, read from settings.ini at start-up and written back at exit.
struct UserSettings {
  bool skipStartMenu;       // start in the main game (may be forced by a mod)
  bool skipStartMenuSaved;  // the user's own SkipStartMenu, written back
  bool fullScreen;          // start in full screen
  bool borderless;          // remove the window border
  bool vSync;               // swap interval 1 or 0
  int windowScale;          // window is windowScale x (SCREEN_XSIZE by 240)
  int screenWidth;          // base screen width in pixels
  int refreshRate;          // frames per second of the main loop
  // The numbers the user wrote, written back even when one was out of range
  // and the effective field above fell back to its default.
  int windowScaleSaved;
  int screenWidthSaved;
  int refreshRateSaved;
  bool hud;         // show the main game's HUD ([Game] HUD, on unless the user wrote false)
  bool hudWritten;  // the user's file holds the key, so it is written back
};

extern UserSettings Settings;
extern char gamePath[256];  // prefix of the written settings file
extern char modsPath[256];  // prefix of the mods folder

// Reads settings.ini, or creates it with the defaults when it is missing.
void InitUserdata();
// Writes settings.ini with a comment line above each setting.
void WriteSettings();
