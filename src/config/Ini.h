// The INI reader and writer used for settings.ini, mod.ini and modconfig.ini.
#pragma once
#include <cstddef>
#include <cstdint>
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

  // Entries in the order they were read or added; never removed.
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

  // Writes the list grouped by section. The old file is replaced only once the
  // new one is complete, so a failed write leaves it as it was.
  void Write(const char* path);
};

// Writes len bytes to path through a temporary file beside it, flushed and
// synced before it is renamed over the old file. Returns false, leaving any
// old file untouched and no temporary behind, when any step fails.
bool WriteFileAtomically(const char* path, const char* data, size_t len);
