// The INI reader and writer used for settings.ini, mod.ini and modconfig.ini.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Widths of an entry's text fields, without the terminating NUL. Longer text
// is cut to these widths when it is read or set.
enum {
  INI_SECTION_MAX = 31,
  INI_KEY_MAX = 63,
  INI_VALUE_MAX = 255,
};

enum IniItemType : uint8_t {
  INI_STRING = 0,
  INI_INTEGER = 1,
  INI_FLOAT = 2,
  INI_BOOL = 3,
  INI_COMMENT = 4,  // written as "; text"; its key only names it for Set
};

class IniParser {
 public:
  struct ConfigItem {
    char section[INI_SECTION_MAX + 1];  // "" outside any section
    char key[INI_KEY_MAX + 1];
    char value[INI_VALUE_MAX + 1];
    uint8_t itemType;
    // A field was longer than its width and was cut: callers that must not
    // act on a shortened name (a folder, a path) can refuse the entry.
    bool cut;
  };

  // Entries in the order they were read or added; never removed. Callers
  // read it; entries are added through the Set operations.
  std::vector<ConfigItem> items;

  IniParser() = default;
  // Reads the file at path; a file that cannot be opened gives an empty list.
  explicit IniParser(const char* path);

  // Each lookup finds the first entry with this exact section and key.
  // A miss returns false and leaves out unchanged.
  bool GetString(const char* section, const char* key, char* out);  // out: 256 bytes
  bool GetInteger(const char* section, const char* key, int* out);
  bool GetFloat(const char* section, const char* key, float* out);
  bool GetBool(const char* section, const char* key, bool* out);

  // Replaces the first matching entry in place, or appends a new one.
  bool SetString(const char* section, const char* key, const char* value);
  bool SetInteger(const char* section, const char* key, int value);
  bool SetFloat(const char* section, const char* key, float value);
  bool SetBool(const char* section, const char* key, bool value);
  bool SetComment(const char* section, const char* key, const char* text);

  // Writes the list grouped by section, through WriteFileAtomically.
  void Write(const char* path);

  // The entry a lookup finds: the index of the first entry for each section
  // and key, so files of many thousand keys are read and queried in linear
  // time. Kept up to date lazily from the entries added since the last look.
  ConfigItem* FindItem(const char* section, const char* key);

 private:
  std::unordered_map<std::string, size_t> firstItem_;
  size_t indexedItems_ = 0;
};

// Writes len bytes to the file at path without losing what the user has.
// A symbolic link stays a link and the file it leads to is written; the
// file keeps its mode (and its owner where that is permitted). The bytes go
// to a temporary of a unique name beside that file, flushed and synced, then
// renamed over it, so a write that fails half way leaves the old file whole
// and no temporary behind; a stale "name.tmp" is never touched. When the
// folder cannot take a new file (or the file cannot be replaced) but the file
// itself is writable, it is rewritten in place. Anything at path that is not
// a regular file (a FIFO, a device, a folder) is never written. False when
// nothing was written.
bool WriteFileAtomically(const char* path, const char* data, size_t len);
