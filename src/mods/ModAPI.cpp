// Mod file redirection.
//
// A mod replaces whole files, one path at a time, and this is the only place
// where that happens. Every loader copies the path it is about to open into a
// buffer of its own, hands the buffer to ModFilePath, and opens whatever the
// buffer then holds. The rules:
//
// - The lookup key is the requested path with the ASCII letters A-Z folded to
//   lower case and nothing else changed: separators, dot segments and every
//   other byte must match the key exactly, so "Data\Characters\Dravo.png" or
//   "./Data/Characters/Dravo.png" never redirect. Letter case never matters,
//   because mod discovery stores its keys folded the same way.
// - With activeMod at -1 the mods are consulted in list order and the first
//   switched-on mod holding the key wins; a later mod cannot override it.
//   Any other value consults only that record, and an index outside the list
//   consults none. A switched-off mod is never used.
// - A hit overwrites the buffer with the mod's full on-disk path. That path is
//   never a key, so redirecting an already redirected buffer changes nothing;
//   the level-directory loaders rely on this.
// - A request longer than MOD_PATH_MAX is left alone (the loader then refuses
//   it), and a table entry whose path would not fit the caller's 256-byte
//   buffer is passed over, so the buffer is never written past its end.
#include "mods/ModAPI.h"

#include <cstring>

std::vector<ModInfo> modList;
int32_t activeMod = -1;

// Whether a mod holds a usable replacement for the key; fills path when so.
static bool FindModFile(const ModInfo& mod, const char* key, char* path) {
  if (!mod.active) return false;
  auto it = mod.fileMap.find(key);
  if (it == mod.fileMap.end() || it->second.size() > MOD_PATH_MAX) return false;
  std::memcpy(path, it->second.c_str(), it->second.size() + 1);
  return true;
}

void ModFilePath(char* path) {
  size_t length = strnlen(path, MOD_PATH_MAX + 1);
  if (length > MOD_PATH_MAX) return;

  char key[MOD_PATH_MAX + 1];
  for (size_t i = 0; i <= length; ++i) {
    char c = path[i];
    key[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }

  if (activeMod == -1) {
    for (const ModInfo& mod : modList) {
      if (FindModFile(mod, key, path)) return;
    }
  } else if (activeMod >= 0 && static_cast<size_t>(activeMod) < modList.size()) {
    FindModFile(modList[activeMod], key, path);
  }
}
