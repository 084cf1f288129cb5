// Mods: the records of the mods found at start-up and the redirection of
// every data-file path into the switched-on mods.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The longest path the redirection accepts or writes back: callers hold
// their paths in buffers of at least 256 bytes.
enum { MOD_PATH_MAX = 255 };

// One mod. It owns its strings and its file table; a copy copies them all.
struct ModInfo {
  std::string name;         // display name (mod.ini "Name")
  std::string description;  // mod.ini "Description"
  std::string author;       // mod.ini "Author"
  std::string version;      // mod.ini "Version"
  // Lower-case game path ("data/characters/dravo.png") to the full on-disk
  // path of the mod's copy.
  std::map<std::string, std::string> fileMap;
  std::string folder;          // folder name inside the mods folder; modconfig.ini key
  bool skipStartMenu = false;  // the mod asks to skip the title screen
  bool active = false;         // switched on in modconfig.ini; only active mods redirect
};

// Every mod found, in priority order (earlier wins).
extern std::vector<ModInfo> modList;
// -1: consult every active mod in list order; otherwise only this index.
extern int32_t activeMod;

// Replaces the path in the caller's buffer (at least 256 bytes) with the path
// of an active mod's copy of that file, when one exists; otherwise leaves it.
void ModFilePath(char* path);

// Mod discovery: finding the mods, their descriptions and file tables, and
// the switch list mods/modconfig.ini.

// The path with its last component spelled as on disk (letter case ignored
// when matching); relative paths are made absolute first. Throws the
// filesystem error when the parent folder cannot be listed.
std::filesystem::path ResolvePath(std::filesystem::path path);
// Rebuilds modList from the mods folder and modconfig.ini, and settles
// whether the title screen is skipped. Never throws a filesystem error.
void InitMods();
// Fills mod from modsFolder/folder; false (record emptied) when that folder
// is not a usable mod.
bool LoadMod(ModInfo* mod, std::string modsFolder, std::string folder, bool active);
// Rebuilds mod->fileMap from the mod's Data folder.
void ScanModFolder(ModInfo* mod);
// Writes mods/modconfig.ini in modList order, when the mods folder exists.
void SaveMods();
