// Zones: which level is loaded, the layout of its act (start point, camera
// and the rings and springs placed at the start), switching to another zone's
// level, and saving the objects placed in debug mode as a local mod.
#pragma once
#include <cstdint>

// Objects a layout may place: the start slots of LevelObjects are 0 to 867
// (CreateObject places from 868 on), less 6 to 9, which the built-in start
// has always left free; a layout fills the others in file order.
enum {
  LAYOUT_FIRST_FREE_SLOT = 6,
  LAYOUT_FREE_SLOTS = 4,
  LAYOUT_SLOT_END = 868,
  LAYOUT_OBJECT_LIMIT = LAYOUT_SLOT_END - LAYOUT_FREE_SLOTS,
  ZONE_NAME_MAX = 31,  // characters of a zone's folder or act text
};

// One ring or spring of a layout.
struct LayoutObject {
  uint8_t kind;  // OBJECT_RING or OBJECT_SPRING
  float x, y, z;
};

// An act's layout. The camera offset is measured from the start point in the
// player's frame: x to its right, y up, z along its facing (negative is behind).
struct LevelLayout {
  float startX, startY, startZ;
  float startYaw;  // radians; 0 faces +z, as the player's heading
  float cameraX, cameraY, cameraZ;
  int32_t objectCount;
  LayoutObject objects[LAYOUT_OBJECT_LIMIT];
  int32_t refusedObjects;  // listed beyond LAYOUT_OBJECT_LIMIT and left out
  int32_t skippedLines;    // lines of [Objects] that were not a ring or spring
};

// The zone whose level is loaded ("TestZone", "1" from start-up on).
extern char LoadedZoneFolder[ZONE_NAME_MAX + 1];
extern char LoadedZoneAct[ZONE_NAME_MAX + 1];
// The layout the last set-up used (built-in until an act has a file); the
// fall-out respawn puts the player back at its start.
extern LevelLayout CurrentLayout;

// The built-in start layout: start at the origin facing +z, the camera 32
// behind and 10 up, six rings along x, four higher rings along z, a spring.
void SetBuiltInLayout(LevelLayout* layout);
// Reads the layout file at path (already redirected) into layout. False,
// with the built-in layout in place, when there is no readable file. A line
// that is not understood is skipped; objects past the limit are counted in
// refusedObjects and left out.
bool ReadLevelLayoutFile(LevelLayout* layout, const char* path);
// Reads the layout of an act, "Data/Levels/<folder>/Act<act>.ini", through
// the mod redirection; false (built-in layout) when it has none.
bool LoadLevelLayout(LevelLayout* layout, const char* folder, const char* act);
// The layout as INI text; written by WriteLevelLayoutFile atomically.
bool WriteLevelLayoutFile(const LevelLayout* layout, const char* path);
// Puts player p at the layout's start point and heading, and the camera
// where the layout starts it, at height up above the start.
void PlacePlayerAtStart(struct PlayerData* p, float up);
// The set-up of a game from a layout: the player at the start, facing its
// yaw, the camera where the layout starts it, the objects in the start slots.
void LayOutLevel(const LevelLayout* layout);
// Where the camera starts for a layout: the start point plus the offset
// turned by the start yaw (up replaces the offset's height when not null).
void FindLayoutCamera(const LevelLayout* layout, const float* up, float out[3]);

// A zone folder or act text that may be put into a path: 1 to 31
// characters, no '/', '\\' or control character, not "." or "..".
bool IsZoneNameUsable(const char* name);
// Makes the act of folder the loaded level: when it differs from the loaded
// one, reads its .lmf and six textures from its folder, releases the old
// level, grid and textures and forgets everything computed for them, and
// starts the next game at the new layout. False, keeping the loaded level,
// when the level file is missing or refused (or the names are unusable).
bool SwitchZone(const char* folder, const char* act);
// Forgets what was computed for the loaded level and kept between frames
// (the drawing's texture knowledge, the player's last step and drawn eye);
// the lowest point goes with the level itself.
void ForgetLevelState();
// Releases the loaded level, its grid and its six textures.
void ReleaseLoadedLevel();

// Debug mode: saves the rings and springs in play and the player's place as
// the start into the loaded act's layout in the mod "Local edits" (created
// and switched on when missing). False when nothing could be written.
bool SaveLocalEdits();
// Debug mode: removes the ring or spring nearest to the player; false when there is none.
bool RemoveNearestObject();
// Collects the rings and springs in play into layout's object list, keeping
// its start and camera.
void CollectLayoutObjects(LevelLayout* layout);
