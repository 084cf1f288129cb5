// Mod discovery: which folders are mods, what each one replaces, and which
// are switched on.
//
// - A mod is a folder directly inside the mods folder ("mods" below the
//   working directory, found whatever its letter case) holding a readable
//   file named exactly mod.ini. Its folder name is its key in
//   mods/modconfig.ini, so a name that could not be written there and read
//   back as the same key (empty, over 63 characters, holding '=', ';', '/',
//   a tab or a line break, starting with '[' or '#', with spaces at either
//   end, or "." or "..") is never taken as a mod.
// - mod.ini is read from the lines above any section header: Name,
//   Description, Author and Version replace their defaults when not empty,
//   SkipStartMenu asks for the title screen to be skipped. A value too long
//   to hold whole (over 255 characters) makes the mod unusable rather than
//   silently shortened.
// - Order is priority. The mods named in modconfig.ini come first, in file
//   order and whatever section they sit in; a mod is on only when its key is
//   true under [mods]. Then every other mod on disk follows, switched off, in
//   bytewise order of folder name. A key naming no usable mod makes no
//   record. At exit modconfig.ini is rewritten from that list under [mods],
//   so new mods appear switched off and vanished ones disappear.
// - Each mod's file table comes from its Data folder (found whatever its
//   letter case), walked depth-first in bytewise name order without entering
//   linked folders. A file's key is its full path from the last "Data/"
//   (failing that "Data\", "data/", "data\") to the end, lower-cased, so it
//   matches the game's own name for the file. The first file met for a key
//   wins. A file whose full path is over 255 characters, or whose key part
//   is over 127, is left out whole: a shortened path would name another file.
// - A mod asking to skip the title screen is obeyed only while it is on, and
//   never changes the user's own SkipStartMenu in settings.ini.
// - Mods come from outside, so no filesystem error ends the game: a folder
//   that cannot be listed or read leaves out what it holds (a mod, a file, or
//   the whole mods folder), and the game starts with the rest.
// - Only regular files are read: a mod.ini that is a FIFO, a device or a
//   folder makes no mod, and such entries below Data are passed over, so
//   discovery never waits on one. A modconfig.ini that exists but cannot be
//   read (no permission, not a regular file) is left as it is at exit: every
//   mod then loads switched off for this run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include "config/Ini.h"
#include "config/RegularFile.h"
#include "config/String.h"
#include "config/Userdata.h"
#include "mods/ModAPI.h"

namespace fs = std::filesystem;

namespace {

// The key part of a mod file's path: the game's request buffers and key
// scratch space were sized for this much.
const size_t MOD_KEY_MAX = 127;

// modconfig.ini exists but could not be read this run: it is not written.
bool ModConfigLeftAlone = false;

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Whether a folder name survives the trip through modconfig.ini unchanged
// and names one folder directly inside the mods folder.
bool IsUsableFolderName(const std::string& name) {
  if (name.empty() || name.size() > INI_KEY_MAX || name == "." || name == "..") return false;
  if (name.find_first_of("=;/\t\r\n") != std::string::npos) return false;
  if (name.front() == '[' || name.front() == '#' || name.front() == ' ' || name.back() == ' ') return false;
  return true;
}

// The mods folder as it is spelled on disk; false when the working
// directory cannot be read.
bool FindModsFolder(fs::path* folder) {
  char text[sizeof(modsPath) + 8];
  snprintf(text, sizeof(text), "%smods", modsPath);
  try {
    *folder = ResolvePath(text);
    return true;
  } catch (const fs::filesystem_error&) { return false; }
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// True when the first entry for key above any section was cut on reading.
bool IsValueCut(IniParser& ini, const char* key) {
  const IniParser::ConfigItem* item = ini.FindItem("", key);
  return item && item->cut;
}

void AddModFile(ModInfo* mod, const std::string& fullPath) {
  if (fullPath.size() > MOD_PATH_MAX) return;
  static const char* const MARKERS[] = {"Data/", "Data\\", "data/", "data\\"};
  int start = -1;
  for (const char* marker : MARKERS) {
    start = FindLastStringToken(fullPath.c_str(), marker);
    if (start >= 0) break;
  }
  if (start < 0) return;
  std::string key = fullPath.substr(static_cast<size_t>(start));
  if (key.size() > MOD_KEY_MAX) return;
  std::replace(key.begin(), key.end(), '\\', '/');
  mod->fileMap.emplace(LowerAscii(key), fullPath);  // an existing key is kept
}

// A folder that cannot be listed throws, which ends the whole walk.
void WalkDataFolder(ModInfo* mod, const fs::path& folder) {
  // Nothing below a folder whose own path is too long could be used.
  if (folder.native().size() > MOD_PATH_MAX) return;
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  for (const fs::directory_entry& entry : entries) {
    std::error_code error;
    if (fs::is_directory(entry.symlink_status(error))) {
      WalkDataFolder(mod, entry.path());
      continue;
    }
    // A link counts as what it points to; one that cannot be followed is passed over.
    if (fs::is_regular_file(entry.status(error)) && !error) AddModFile(mod, entry.path().native());
  }
}

// Loads one mod into scratch and appends it; a mod that cannot be read is left out.
void AppendMod(ModInfo& scratch, const std::string& modsFolder, const std::string& folder, bool active) {
  try {
    if (LoadMod(&scratch, modsFolder, folder, active)) modList.push_back(scratch);
  } catch (const fs::filesystem_error&) {}
}

void LoadConfiguredMods(const std::string& modsFolder, ModInfo& scratch) {
  std::string configPath = modsFolder + "/modconfig.ini";
  FileState state;
  FILE* file = OpenRegularFile(configPath.c_str(), &state);
  ModConfigLeftAlone = state == FILE_UNUSABLE;
  if (!file) return;
  fclose(file);
  IniParser config(configPath.c_str());
  for (const IniParser::ConfigItem& item : config.items) {
    // A cut line no longer names the folder the user wrote.
    if (item.cut) continue;
    bool active = false;
    config.GetBool("mods", item.key, &active);
    AppendMod(scratch, modsFolder, item.key, active);
  }
}

void LoadUnlistedMods(const fs::path& modsFolder, ModInfo& scratch) {
  std::vector<std::string> names;
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(modsFolder)) {
      std::error_code error;
      if (entry.is_directory(error)) names.push_back(entry.path().filename().native());
    }
  } catch (const fs::filesystem_error&) {
    // Keep the folders listed before the error.
  }
  std::sort(names.begin(), names.end());
  std::set<std::string> listed;
  for (const ModInfo& mod : modList) listed.insert(mod.folder);
  for (const std::string& name : names) {
    if (!listed.count(name)) AppendMod(scratch, modsFolder.native(), name, false);
  }
}

}  // namespace

fs::path ResolvePath(fs::path path) {
  if (!path.has_root_directory()) path = fs::current_path() / path;
  const std::string wanted = LowerAscii(path.filename().native());
  // Of several spellings that match, the bytewise first, so the choice does
  // not depend on the listing order.
  fs::path found;
  for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path())) {
    const std::string name = entry.path().filename().native();
    if (LowerAscii(name) == wanted && (found.empty() || name < found.filename().native())) found = entry.path();
  }
  return found.empty() ? path : found;
}

bool LoadMod(ModInfo* mod, std::string modsFolder, std::string folder, bool active) {
  if (!mod) return false;
  mod->fileMap.clear();
  mod->name.clear();
  mod->description.clear();
  mod->author.clear();
  mod->version.clear();
  mod->folder.clear();
  mod->skipStartMenu = false;
  mod->active = false;
  if (!IsUsableFolderName(folder)) return false;

  std::string iniPath = modsFolder + "/" + folder + "/mod.ini";
  FILE* file = OpenRegularFile(iniPath.c_str());
  if (!file) return false;
  fclose(file);
  IniParser ini(iniPath.c_str());

  static const char* const TEXT_KEYS[] = {"Name", "Description", "Author", "Version", "SkipStartMenu"};
  for (const char* key : TEXT_KEYS) {
    if (IsValueCut(ini, key)) return false;
  }

  mod->name = "Unnamed Mod";
  mod->author = "Unknown Author";
  mod->version = "1.0.0";
  mod->folder = folder;
  std::string* const fields[] = {&mod->name, &mod->description, &mod->author, &mod->version};
  for (int i = 0; i < 4; ++i) {
    char text[INI_VALUE_MAX + 1] = "";
    ini.GetString("", TEXT_KEYS[i], text);
    if (text[0] != '\0') *fields[i] = text;
  }
  mod->active = active;
  ScanModFolder(mod);

  bool skip = false;
  ini.GetBool("", "SkipStartMenu", &skip);
  mod->skipStartMenu = skip;
  if (skip && active) Settings.skipStartMenu = true;
  return true;
}

void ScanModFolder(ModInfo* mod) {
  if (!mod) return;
  mod->fileMap.clear();
  fs::path modsFolder;
  if (!FindModsFolder(&modsFolder)) return;
  try {
    fs::path dataFolder = ResolvePath(modsFolder.native() + "/" + mod->folder + "/Data");
    if (IsDirectory(dataFolder)) WalkDataFolder(mod, dataFolder);
  } catch (const fs::filesystem_error&) {
    // The entries added before the error stay.
  }
}

void InitMods() {
  modList.clear();
  ModConfigLeftAlone = false;
  fs::path modsFolder;
  if (FindModsFolder(&modsFolder) && IsDirectory(modsFolder)) {
    ModInfo scratch;
    LoadConfiguredMods(modsFolder.native(), scratch);
    LoadUnlistedMods(modsFolder, scratch);
  }

  Settings.skipStartMenu = Settings.skipStartMenuSaved;
  for (const ModInfo& mod : modList) {
    if (mod.active && mod.skipStartMenu) Settings.skipStartMenu = true;
  }
}

void SaveMods() {
  fs::path modsFolder;
  if (ModConfigLeftAlone || !FindModsFolder(&modsFolder) || !IsDirectory(modsFolder)) return;
  IniParser config;
  for (const ModInfo& mod : modList) config.SetBool("mods", mod.folder.c_str(), mod.active);
  config.Write((modsFolder.native() + "/modconfig.ini").c_str());
}
