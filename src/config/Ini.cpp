// The INI dialect: '#' lines are skipped, "[name]" in the first column opens a
// section, and a key-value line is matched by four sscanf patterns tried in
// turn, so hand-edited files parse exactly as they always have. Comments are
// not kept on reading; the writer groups entries by section.
#include "config/Ini.h"

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Copies src into a field of width max, cutting what does not fit; returns
// whether it was cut.
bool CopyField(char* dst, const char* src, size_t max) {
  size_t len = strnlen(src, max);
  memcpy(dst, src, len);
  dst[len] = '\0';
  return src[len] != '\0';
}

// A key-value pattern gives an entry only when both of its fields matched.
const char* const kEntryPatterns[4] = {
    "%[^;=]= %[^\t\r\n]",
    "%[^;=]=%[^\t\r\n]",
    "%[^;=] = %[^\t\r\n]",
    "%[^;=] =%[^\t\r\n]",
};

}  // namespace

IniParser::IniParser(const char* path) {
  FILE* file = fopen(path, "r");
  if (!file)
    return;

  char currentSection[INI_SECTION_MAX + 1] = "";
  bool sectionCut = false;
  std::string line;
  // The match buffers are as long as the line, so sscanf can never write past
  // them whatever the file holds; the results are then cut to field widths.
  std::vector<char> first;
  std::vector<char> second;
  bool atEnd = false;
  while (!atEnd) {
    line.clear();
    for (;;) {
      int c = fgetc(file);
      if (c == EOF) {
        atEnd = true;
        break;
      }
      line.push_back(static_cast<char>(c));
      if (c == '\n')
        break;
    }

    // sscanf sees the line up to its first NUL byte, as a C string would.
    const char* text = line.c_str();
    if (text[0] == '#')
      continue;
    size_t room = strlen(text) + 1;
    first.assign(room, '\0');
    second.assign(room, '\0');

    if (sscanf(text, "[%[^][]]", first.data()) == 1) {
      sectionCut = CopyField(currentSection, first.data(), INI_SECTION_MAX);
      continue;
    }
    for (const char* pattern : kEntryPatterns) {
      if (sscanf(text, pattern, first.data(), second.data()) == 2) {
        ConfigItem item;
        CopyField(item.section, currentSection, INI_SECTION_MAX);
        item.cut = sectionCut;
        item.cut |= CopyField(item.key, first.data(), INI_KEY_MAX);
        item.cut |= CopyField(item.value, second.data(), INI_VALUE_MAX);
        item.itemType = INI_STRING;
        items.push_back(item);
        break;
      }
    }
  }
  fclose(file);
}

namespace {

// Lookups compare against the query cut to the field width, so a long key
// that Set stored cut is found again by the same long key.
bool FieldEquals(const char* field, const char* query, size_t max) {
  size_t len = strnlen(query, max);
  return strncmp(field, query, len) == 0 && field[len] == '\0';
}

IniParser::ConfigItem* FindItem(std::vector<IniParser::ConfigItem>& items, const char* section,
                                const char* key) {
  for (IniParser::ConfigItem& item : items) {
    if (FieldEquals(item.section, section, INI_SECTION_MAX) &&
        FieldEquals(item.key, key, INI_KEY_MAX))
      return &item;
  }
  return nullptr;
}

bool SetItem(std::vector<IniParser::ConfigItem>& items, const char* section, const char* key,
             const char* value, uint8_t type) {
  IniParser::ConfigItem* item = FindItem(items, section, key);
  if (!item) {
    items.push_back(IniParser::ConfigItem{});
    item = &items.back();
    CopyField(item->section, section, INI_SECTION_MAX);
    CopyField(item->key, key, INI_KEY_MAX);
  }
  bool nameCut = strnlen(section, INI_SECTION_MAX + 1) > INI_SECTION_MAX ||
                 strnlen(key, INI_KEY_MAX + 1) > INI_KEY_MAX;
  item->cut = CopyField(item->value, value, INI_VALUE_MAX) || nameCut;
  item->itemType = type;
  return true;
}

}  // namespace

bool IniParser::GetString(const char* section, const char* key, char* out) {
  const ConfigItem* item = FindItem(items, section, key);
  if (!item)
    return false;
  CopyField(out, item->value, INI_VALUE_MAX);
  return true;
}

bool IniParser::GetInteger(const char* section, const char* key, int* out) {
  const ConfigItem* item = FindItem(items, section, key);
  if (!item)
    return false;
  *out = static_cast<int>(strtol(item->value, nullptr, 10));
  return true;
}

bool IniParser::GetFloat(const char* section, const char* key, float* out) {
  const ConfigItem* item = FindItem(items, section, key);
  if (!item)
    return false;
  double value = strtod(item->value, nullptr);
  // A double beyond float's range becomes infinity rather than an undefined cast.
  if (value > FLT_MAX)
    *out = HUGE_VALF;
  else if (value < -FLT_MAX)
    *out = -HUGE_VALF;
  else
    *out = static_cast<float>(value);
  return true;
}

bool IniParser::GetBool(const char* section, const char* key, bool* out) {
  const ConfigItem* item = FindItem(items, section, key);
  if (!item)
    return false;
  *out = strcasecmp(item->value, "true") == 0 || strcmp(item->value, "1") == 0;
  return true;
}

bool IniParser::SetString(const char* section, const char* key, const char* value) {
  return SetItem(items, section, key, value, INI_STRING);
}

bool IniParser::SetInteger(const char* section, const char* key, int value) {
  char text[INI_VALUE_MAX + 1];
  snprintf(text, sizeof(text), "%d", value);
  return SetItem(items, section, key, text, INI_INTEGER);
}

bool IniParser::SetFloat(const char* section, const char* key, float value) {
  char text[INI_VALUE_MAX + 1];
  snprintf(text, sizeof(text), "%f", value);
  return SetItem(items, section, key, text, INI_FLOAT);
}

bool IniParser::SetBool(const char* section, const char* key, bool value) {
  return SetItem(items, section, key, value ? "true" : "false", INI_BOOL);
}

bool IniParser::SetComment(const char* section, const char* key, const char* text) {
  return SetItem(items, section, key, text, INI_COMMENT);
}

namespace {

void AppendItem(std::string& out, const IniParser::ConfigItem& item) {
  if (item.itemType == INI_COMMENT) {
    out += "; ";
    out += item.value;
  } else {
    out += item.key;
    out += '=';
    out += item.value;
  }
  out += '\n';
}

}  // namespace

void IniParser::Write(const char* path) {
  std::string out;
  for (const ConfigItem& item : items) {
    if (item.section[0] == '\0')
      AppendItem(out, item);
  }
  out += '\n';

  // Every distinct section, in the order it first appears, however many.
  std::vector<const char*> sections;
  for (const ConfigItem& item : items) {
    if (item.section[0] == '\0')
      continue;
    bool seen = false;
    for (const char* name : sections)
      seen = seen || strcmp(name, item.section) == 0;
    if (!seen)
      sections.push_back(item.section);
  }
  for (size_t s = 0; s < sections.size(); ++s) {
    if (s > 0)
      out += '\n';
    out += '[';
    out += sections[s];
    out += "]\n";
    for (const ConfigItem& item : items) {
      if (strcmp(item.section, sections[s]) == 0)
        AppendItem(out, item);
    }
  }
  WriteFileAtomically(path, out.data(), out.size());
}

bool WriteFileAtomically(const char* path, const char* data, size_t len) {
  std::string temp = std::string(path) + ".tmp";
  FILE* file = fopen(temp.c_str(), "w");
  if (!file)
    return false;
  bool good = fwrite(data, 1, len, file) == len;
  good = fflush(file) == 0 && good;
  // Synced before the rename, so a crash cannot leave a renamed but empty file.
  good = fsync(fileno(file)) == 0 && good;
  good = fclose(file) == 0 && good;
  if (good && rename(temp.c_str(), path) == 0)
    return true;
  remove(temp.c_str());
  return false;
}
