// Zones and their layouts.
//
// A zone line of the title's zone list names a folder under Data/Levels and
// an act. The act's level is "Act<act>.lmf" in that folder, its six textures
// "Lev01.png" to "Lev06.png" beside it, and its layout "Act<act>.ini": where
// the player starts and faces, where the camera starts, and the rings and
// springs laid out at the start. Every one of these files goes through the
// mod redirection. An act without a layout file starts as the game always
// has: the built-in layout below, set up by the main game's own code.
//
// A level is loaded again only when the chosen zone differs from the loaded
// one; choosing the loaded zone continues the game in it. Loading checks the
// whole new level before the old one is let go, so a missing or refused file
// leaves the game exactly as it was. Whatever was computed for the old level
// (what the drawing knows of its textures, the player's last step, the drawn
// eye) is forgotten with it; its lowest point is the loader's and goes with it.
#include "world/Zone.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/Ini.h"
#include "config/RegularFile.h"
#include "config/Userdata.h"
#include "core/KeltoEngine.h"
#include "mods/ModAPI.h"
#include "platform/Math.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Player.h"

char LoadedZoneFolder[ZONE_NAME_MAX + 1] = "TestZone";
char LoadedZoneAct[ZONE_NAME_MAX + 1] = "1";
LevelLayout CurrentLayout;

namespace {

// The built-in start's objects, in the order of their slots.
const LayoutObject BUILT_IN_OBJECTS[] = {
    {OBJECT_RING, -10, 5, -20}, {OBJECT_RING, -18, 5, -20}, {OBJECT_RING, -26, 5, -20},     {OBJECT_RING, -34, 5, -20},
    {OBJECT_RING, -42, 5, -20}, {OBJECT_RING, -50, 5, -20}, {OBJECT_RING, -50, 12, 20},     {OBJECT_RING, -50, 12, 28},
    {OBJECT_RING, -50, 12, 36}, {OBJECT_RING, -50, 12, 44}, {OBJECT_SPRING, -80, 1.5f, 50},
};

const char LOCAL_EDITS_MOD[] = "Local edits";

// The slot of a layout's n-th object: slots 6 to 9 are passed over.
int FindLayoutSlot(int n) { return n < LAYOUT_FIRST_FREE_SLOT ? n : n + LAYOUT_FREE_SLOTS; }

// "x, y, z": three finite numbers and nothing else.
bool ParsePoint(const char* text, float out[3]) {
  const char* at = text;
  for (int i = 0; i < 3; i++) {
    while (*at == ' ' || *at == '\t') at++;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(at, &end);
    if (end == at || errno == ERANGE || !std::isfinite(value)) return false;
    out[i] = value;
    at = end;
    while (*at == ' ' || *at == '\t') at++;
    if (i < 2) {
      if (*at != ',') return false;
      at++;
    }
  }
  while (*at == ' ' || *at == '\t' || *at == '\r') at++;
  return *at == '\0';
}

// Letter case and blanks around a name do not matter ("X = 1" has the key "X ").
bool IsSameName(const char* text, const char* name) {
  while (*text == ' ' || *text == '\t') text++;
  size_t length = std::strlen(name);
  if (strncasecmp(text, name, length) != 0) return false;
  for (text += length; *text == ' ' || *text == '\t'; text++) {}
  return *text == '\0';
}

// A single finite number, for the start and camera keys; the first entry of
// the key counts, as every INI lookup of the game takes the first.
bool GetFiniteFloat(const IniParser& ini, const char* section, const char* key, float* out) {
  for (const IniParser::ConfigItem& item : ini.items) {
    if (!IsSameName(item.section, section) || !IsSameName(item.key, key)) continue;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(item.value, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\r')) end++;
    if (end == item.value || !end || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
    *out = value;
    return true;
  }
  return false;
}

// The kind an [Objects] key names: "Ring..." or "Spring..." in any letter case.
uint8_t FindObjectKind(const char* key) {
  while (*key == ' ' || *key == '\t') key++;
  if (strncasecmp(key, "ring", 4) == 0) return OBJECT_RING;
  if (strncasecmp(key, "spring", 6) == 0) return OBJECT_SPRING;
  return OBJECT_NONE;
}

void ComposeActPath(char* out, size_t size, const char* folder, const char* act, const char* extension) {
  std::snprintf(out, size, "Data/Levels/%s/Act%s.%s", folder, act, extension);
}

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}

// Every folder of path below base, one after the other.
bool MakeFolders(const std::string& base, const std::string& below) {
  std::string at = base;
  if (!MakeFolder(at)) return false;
  size_t start = 0;
  while (start < below.size()) {
    size_t stop = below.find('/', start);
    if (stop == std::string::npos) stop = below.size();
    at += "/" + below.substr(start, stop - start);
    if (!MakeFolder(at)) return false;
    start = stop + 1;
  }
  return true;
}

// The mod "Local edits": its folder and mod.ini made when missing, its record
// in modList (first, so the edits win over other mods) switched on, and its
// file table read again so the file just written is redirected at once.
void SwitchOnLocalEdits(const std::string& modsFolder) {
  for (size_t i = 0; i < modList.size(); i++) {
    if (modList[i].folder != LOCAL_EDITS_MOD) continue;
    modList[i].active = true;
    ScanModFolder(&modList[i]);
    SaveMods();
    return;
  }
  ModInfo mod;
  if (LoadMod(&mod, modsFolder, LOCAL_EDITS_MOD, true)) {
    modList.insert(modList.begin(), mod);
    SaveMods();
  }
}

}  // namespace

void SetBuiltInLayout(LevelLayout* layout) {
  layout->startX = layout->startY = layout->startZ = 0;
  layout->startYaw = 0;
  layout->cameraX = 0;
  layout->cameraY = 10;
  layout->cameraZ = -32;
  layout->objectCount = 0;
  for (const LayoutObject& o : BUILT_IN_OBJECTS) layout->objects[layout->objectCount++] = o;
  layout->refusedObjects = 0;
  layout->skippedLines = 0;
}

bool ReadLevelLayoutFile(LevelLayout* layout, const char* path) {
  SetBuiltInLayout(layout);
  FILE* file = OpenRegularFile(path);
  if (!file) return false;
  std::fclose(file);
  IniParser ini(path);
  // What the file leaves out stays as the built-in start has it; its
  // objects are only the ones it lists.
  GetFiniteFloat(ini, "Start", "X", &layout->startX);
  GetFiniteFloat(ini, "Start", "Y", &layout->startY);
  GetFiniteFloat(ini, "Start", "Z", &layout->startZ);
  GetFiniteFloat(ini, "Start", "Yaw", &layout->startYaw);
  GetFiniteFloat(ini, "Camera", "X", &layout->cameraX);
  GetFiniteFloat(ini, "Camera", "Y", &layout->cameraY);
  GetFiniteFloat(ini, "Camera", "Z", &layout->cameraZ);
  layout->objectCount = 0;
  for (const IniParser::ConfigItem& item : ini.items) {
    if (!IsSameName(item.section, "Objects")) continue;
    uint8_t kind = FindObjectKind(item.key);
    float point[3];
    if (kind == OBJECT_NONE || item.cut || !ParsePoint(item.value, point)) {
      layout->skippedLines++;
      continue;
    }
    if (layout->objectCount == LAYOUT_OBJECT_LIMIT) {
      layout->refusedObjects++;
      continue;
    }
    layout->objects[layout->objectCount++] = {kind, point[0], point[1], point[2]};
  }
  return true;
}

bool LoadLevelLayout(LevelLayout* layout, const char* folder, const char* act) {
  char path[PATH_BUFFER_SIZE];
  char name[PATH_BUFFER_SIZE];
  ComposeActPath(name, sizeof name, folder, act, "ini");
  if (!PrepareDataPath(path, name)) {
    SetBuiltInLayout(layout);
    return false;
  }
  return ReadLevelLayoutFile(layout, path);
}

bool WriteLevelLayoutFile(const LevelLayout* layout, const char* path) {
  std::string out;
  char line[160];
  auto add = [&](const char* key, float value) {
    std::snprintf(line, sizeof line, "%s=%.9g\n", key, (double)value);
    out += line;
  };
  out += "; Where the act starts and what lies in it; see docs/data-formats.md.\n\n[Start]\n";
  add("X", layout->startX);
  add("Y", layout->startY);
  add("Z", layout->startZ);
  add("Yaw", layout->startYaw);
  out += "\n[Camera]\n";
  add("X", layout->cameraX);
  add("Y", layout->cameraY);
  add("Z", layout->cameraZ);
  out += "\n[Objects]\n";
  int rings = 0, springs = 0;
  for (int i = 0; i < layout->objectCount; i++) {
    const LayoutObject& o = layout->objects[i];
    bool ring = o.kind == OBJECT_RING;
    std::snprintf(line, sizeof line, "%s%d=%.9g, %.9g, %.9g\n", ring ? "Ring" : "Spring", ring ? ++rings : ++springs,
                  (double)o.x, (double)o.y, (double)o.z);
    out += line;
  }
  return WriteFileAtomically(path, out.data(), out.size());
}

void FindLayoutCamera(const LevelLayout* layout, const float* up, float out[3]) {
  // The player's right is (cos, 0, sin) of its yaw and its facing (-sin, 0, cos).
  float c = (float)Cos(layout->startYaw), s = (float)Sin(layout->startYaw);
  out[0] = layout->startX + c * layout->cameraX - s * layout->cameraZ;
  out[1] = layout->startY + (up ? *up : layout->cameraY);
  out[2] = layout->startZ + s * layout->cameraX + c * layout->cameraZ;
}

void PlacePlayerAtStart(PlayerData* p, float up) {
  p->xPos = CurrentLayout.startX;
  p->yPos = CurrentLayout.startY;
  p->zPos = CurrentLayout.startZ;
  p->heading = CurrentLayout.startYaw;
  float camera[3];
  FindLayoutCamera(&CurrentLayout, &up, camera);
  CameraPosition.x = camera[0];
  CameraPosition.y = camera[1];
  CameraPosition.z = camera[2];
}

void LayOutLevel(const LevelLayout* layout) {
  PlayerData* p = &Player[0];
  p->xPos = layout->startX;
  p->yPos = layout->startY;
  p->zPos = layout->startZ;
  p->heading = layout->startYaw;
  float camera[3];
  FindLayoutCamera(layout, nullptr, camera);
  CameraPosition.x = camera[0];
  CameraPosition.y = camera[1];
  CameraPosition.z = camera[2];
  for (int i = 0; i < layout->objectCount; i++) {
    LevelObject* o = &LevelObjects[FindLayoutSlot(i)];
    o->kind = layout->objects[i].kind;
    o->x = layout->objects[i].x;
    o->y = layout->objects[i].y;
    o->z = layout->objects[i].z;
    o->inUse = 1;
  }
}

bool IsZoneNameUsable(const char* name) {
  size_t length = strnlen(name, ZONE_NAME_MAX + 1);
  if (length == 0 || length > ZONE_NAME_MAX) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)name[i];
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
  }
  return true;
}

void ForgetLevelState() {
  ForgetLevelTextures();
  ForgetPlayerSteps();
}

void ReleaseLoadedLevel() {
  ReleaseLevelModel(&LevelModel);
  for (int i = 0; i < 6; i++) {
    if (!LevelTexture[i]) continue;
    LevelTexture[i]->Release();
    delete LevelTexture[i];
    LevelTexture[i] = nullptr;
  }
  ForgetLevelState();
}

// A new zone is a new game: objects, player, camera, clock and pause start
// as at the start of a run, and the next main-game frame lays the act out.
static void StartNewGame() {
  for (LevelObject& o : LevelObjects) o = LevelObject{};
  TempObjectPos = 868;
  AngleTimer = 0;
  RingsCollected = 0;
  for (PlayerData& p : Player) p = PlayerData{};
  ResetPlayerRotation();
  PlayerRotationX = PlayerRotationZ = 0;
  PlayerPrevRotationX = PlayerPrevRotationZ = 0;
  PlayerRotationTimerX = PlayerRotationTimerZ = 0;
  PlayerJumpRotationX = 0;
  CameraPosition = Vector3D{0, 0, 0};
  CameraRotateY = CameraRotateX = 0;
  CameraAirTimer = 0;
  PauseV = 0;
  Minutes = Seconds = SmallSeconds = TimeCount = 0;
  MainGameMode = MAIN_GAME_SET_UP;
}

bool SwitchZone(const char* folder, const char* act) {
  if (!IsZoneNameUsable(folder) || !IsZoneNameUsable(act)) return false;
  if (std::strcmp(folder, LoadedZoneFolder) == 0 && std::strcmp(act, LoadedZoneAct) == 0) return true;

  // The new level is read whole while the old one stays in place.
  char name[PATH_BUFFER_SIZE];
  ComposeActPath(name, sizeof name, folder, act, "lmf");
  FileInfo file;
  char opened[PATH_BUFFER_SIZE];
  if (!LoadDataFile(&file, name, opened)) return false;
  CollisionModel3D*** oldGrid = LCollision;
  LMF fresh;
  bool read = ReadLevelModel(&fresh, file.data, (size_t)file.length);
  delete[] file.data;
  CollisionModel3D*** freshGrid = LCollision;
  LCollision = oldGrid;
  if (!read) return false;

  ReleaseLoadedLevel();
  LevelModel = fresh;
  LCollision = freshGrid;
  for (int i = 0; i < 6; i++) {
    char texture[PATH_BUFFER_SIZE];
    std::snprintf(texture, sizeof texture, "Data/Levels/%s/Lev%02d.png", folder, i + 1);
    LoadTexture(&LevelTexture[i], texture, true);
  }
  std::snprintf(LoadedZoneFolder, sizeof LoadedZoneFolder, "%s", folder);
  std::snprintf(LoadedZoneAct, sizeof LoadedZoneAct, "%s", act);
  StartNewGame();
  return true;
}

void CollectLayoutObjects(LevelLayout* layout) {
  layout->objectCount = 0;
  layout->refusedObjects = 0;
  for (const LevelObject& o : LevelObjects) {
    if (o.inUse <= 0 || (o.kind != OBJECT_RING && o.kind != OBJECT_SPRING)) continue;
    if (layout->objectCount == LAYOUT_OBJECT_LIMIT) {
      layout->refusedObjects++;
      continue;
    }
    layout->objects[layout->objectCount++] = {o.kind, o.x, o.y, o.z};
  }
}

bool SaveLocalEdits() {
  LevelLayout* layout = new LevelLayout(CurrentLayout);
  const PlayerData* p = &Player[0];
  layout->startX = p->xPos;
  layout->startY = p->yPos;
  layout->startZ = p->zPos;
  layout->startYaw = p->heading;
  CollectLayoutObjects(layout);

  std::string mods = std::string(modsPath) + "mods";
  std::string mod = mods + "/" + LOCAL_EDITS_MOD;
  std::string below = std::string("Data/Levels/") + LoadedZoneFolder;
  bool saved = MakeFolders(mods, std::string(LOCAL_EDITS_MOD) + "/" + below);
  if (saved) {
    std::string ini = mod + "/mod.ini";
    FILE* existing = OpenRegularFile(ini.c_str());
    if (existing) {
      std::fclose(existing);
    } else {
      static const char MOD_INI[] =
          "Name=Local edits\nDescription=Rings, springs and start points saved in the game's debug mode (F5)\n";
      saved = WriteFileAtomically(ini.c_str(), MOD_INI, sizeof MOD_INI - 1);
    }
  }
  if (saved) {
    char name[PATH_BUFFER_SIZE];
    std::snprintf(name, sizeof name, "/Act%s.ini", LoadedZoneAct);
    saved = WriteLevelLayoutFile(layout, (mod + "/" + below + name).c_str());
  }
  if (saved) {
    SwitchOnLocalEdits(mods);
    CurrentLayout = *layout;
  }
  delete layout;
  return saved;
}

bool RemoveNearestObject() {
  const PlayerData* p = &Player[0];
  int nearest = -1;
  float best = 0;
  for (int i = 0; i < LEVEL_OBJECT_COUNT; i++) {
    const LevelObject& o = LevelObjects[i];
    if (o.inUse <= 0 || (o.kind != OBJECT_RING && o.kind != OBJECT_SPRING)) continue;
    float dx = o.x - p->xPos, dy = o.y - p->yPos, dz = o.z - p->zPos;
    float d = dx * dx + dy * dy + dz * dz;
    if (nearest < 0 || d < best) {
      nearest = i;
      best = d;
    }
  }
  if (nearest < 0) return false;
  LevelObjects[nearest] = LevelObject{};
  return true;
}
