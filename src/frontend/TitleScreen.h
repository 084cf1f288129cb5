// The title screen: the intro with its hidden key sequence, the title scene,
// the main, character, zone and debug menus, and the menu file readers.
#pragma once
#include <cstdint>

#include "frontend/Text.h"

// The title screen's modes.
enum {
  TITLE_INTRO = 0,
  TITLE_SCENE = 1,
  TITLE_MAIN_MENU = 2,
  TITLE_CHARACTER_MENU = 3,
  TITLE_ZONE_MENU = 4,
  TITLE_CONTINUE = 5,
  TITLE_DEBUG_MENU = 6,
};

extern int32_t TitleScreenMode;       // current mode, 0 at start
extern int32_t TtlTime;               // frame counter of the intro and the title scene
extern TextMenu TitleMenu;            // every title menu is built into this one record
extern int32_t DebugEnabled;          // chooses the main menu; toggled by the hidden sequence
extern uint8_t DebugCode[12];         // the hidden sequence: eight directions, the end mark 4
extern uint8_t CodePos;               // entries of the sequence matched so far
extern int32_t AllStages;             // debug-menu switch
extern int32_t DebugMode;             // debug-menu switch
extern int32_t SStageNo;              // debug-menu number 0..99
extern int32_t MusicNo;               // debug-menu number 0..99
extern float DraX, SXspeed, SYspeed;  // drive the logo's glide
extern float DraZ;                    // the logo's depth; never reset
extern float BackXRotation;           // the background model's yaw
extern float SAnimationSpeed;         // passed to SetPlayerAnimation by the main menu
extern int32_t SMenuY2;               // scroll offset of the zone list
extern int32_t ZoneMessageTimer;      // frames the "CANNOT LOAD ZONE" line still shows

// One frame of the title screen; draws and presents its own frame.
void ProcessTitleScreen();
// Back to the start of the intro.
void ResetTitleScreen();
// One frame of the hidden key sequence.
void CodeCheck();
// One frame of the logo's glide.
void TitleScrMovement();
// Clears the screen and draws the background and the logo.
void DrawTitleScr();
// Draws every line of a fixed list.
void DrawGameMenu(TextMenu menu, int x, int y);
// Draws a list shifted by scroll, fading lines out at the window top..bottom.
void DrawScrollingMenu(TextMenu menu, int x, int y, int top, int bottom, int scroll);
// Updates the zone list's marked heading and scroll, and draws it.
void DrawMenuBackground();

// Rebuilds menu from Data/Title/Characters.mdf.
void LoadCharacterMenu(TextMenu* menu);
// Rebuilds menu from Data/Title/Zones.mdf and refills the level-directory table.
void LoadZoneMenu(TextMenu* menu);
