// The INI dialect: '#' lines are skipped, "[name]" in the first column opens a
// section, and a key-value line is matched by the rules of four sscanf
// patterns tried in turn, so hand-edited files parse exactly as they always
// have. Comments are
// not kept on reading; the writer groups entries by section.
#include "config/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/RegularFile.h"

namespace {

// Copies src into a field of width max, cutting what does not fit; returns
// whether it was cut.
bool CopyField(char* dst, const char* src, size_t max) {
  size_t len = strnlen(src, max);
  memcpy(dst, src, len);
  dst[len] = '\0';
  return src[len] != '\0';
}

// The line rules are those of the sscanf patterns "[%[^][]]" for a header
// and, for an entry, "%[^;=]= %[^\t\r\n]", "%[^;=]=%[^\t\r\n]",
// "%[^;=] = %[^\t\r\n]" and "%[^;=] =%[^\t\r\n]" tried in turn, the first
// giving both fields winning. They are matched here by hand, with the same
// result for every line, because sscanf costs a scan of the whole rest of its
// input per call. (The last two patterns never match where the first two do
// not: the key run already stops at the '=', so their blank skips nothing.)

// Reading reserves its buffers up front at most this large; beyond, they
// grow as they fill (a million entries take 354 MB).
const off_t RESERVE_BYTES_LIMIT = off_t(256) << 20;
const size_t RESERVE_ITEMS_LIMIT = 1000000;

// C-locale white space, which a blank in a scanf pattern skips.
const char BLANKS[] = " \t\n\v\f\r";

// "[%[^][]]": a '[' in the first column and at least one character before
// the next ']' or '['; what follows the name does not matter.
bool MatchHeader(const char* text, const char** name, size_t* length) {
  if (text[0] != '[') return false;
  *length = strcspn(text + 1, "[]");
  *name = text + 1;
  return *length > 0;
}

// The entry patterns: a key of at least one character up to the first ';'
// or '=', which must be '='; then the value, the run up to the first tab,
// CR or LF after any white space (first pattern), or failing that right
// after the '=' (second pattern); it must not be empty.
bool MatchEntry(const char* text, size_t* keyLength, const char** value, size_t* valueLength) {
  *keyLength = strcspn(text, ";=");
  if (*keyLength == 0 || text[*keyLength] != '=') return false;
  const char* after = text + *keyLength + 1;
  const char* skipped = after + strspn(after, BLANKS);
  for (const char* start : {skipped, after}) {
    *value = start;
    *valueLength = strcspn(start, "\t\r\n");
    if (*valueLength > 0) return true;
  }
  return false;
}

// Copies length bytes of src into a field of width max, cutting what does
// not fit; returns whether it was cut.
bool CopyRun(char* dst, const char* src, size_t length, size_t max) {
  size_t kept = length < max ? length : max;
  memcpy(dst, src, kept);
  dst[kept] = '\0';
  return length > max;
}

// One line of the file, up to its first NUL byte as a C string ends: a '#'
// comment, a section header or a key-value entry; anything else is skipped.
struct LineReader {
  char currentSection[INI_SECTION_MAX + 1] = "";
  bool sectionCut = false;

  void ReadLine(const char* text, std::vector<IniParser::ConfigItem>& items) {
    if (text[0] == '#') return;
    const char* name;
    size_t length;
    if (MatchHeader(text, &name, &length)) {
      sectionCut = CopyRun(currentSection, name, length, INI_SECTION_MAX);
      return;
    }
    const char* value;
    size_t valueLength;
    if (MatchEntry(text, &length, &value, &valueLength)) {
      IniParser::ConfigItem item;
      CopyField(item.section, currentSection, INI_SECTION_MAX);
      item.cut = sectionCut;
      item.cut |= CopyRun(item.key, text, length, INI_KEY_MAX);
      item.cut |= CopyRun(item.value, value, valueLength, INI_VALUE_MAX);
      item.itemType = INI_STRING;
      items.push_back(item);
    }
  }
};

}  // namespace

IniParser::IniParser(const char* path) {
  // Only a regular file is read: a FIFO would block and a device never end.
  FILE* file = OpenRegularFile(path);
  if (!file) return;
  // Room is reserved up front only as far as a hint is sound: a file may
  // claim any size (a sparse one), and what it holds decides.
  std::string bytes;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && info.st_size > 0 && info.st_size <= RESERVE_BYTES_LIMIT)
    bytes.reserve(static_cast<size_t>(info.st_size));
  char block[1 << 16];
  size_t got;
  while ((got = fread(block, 1, sizeof(block), file)) > 0) bytes.append(block, got);
  fclose(file);

  // Lines end after each newline; the rest after the last one is a line too.
  // Every entry is a line with a key before its first '=' and no ';' ahead
  // of it, so the list gets room for that many at once and is not moved
  // while it fills: reading takes time in proportion to the file's size.
  size_t entryLines = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t stop = bytes.find('\n', at);
    stop = stop == std::string::npos ? bytes.size() : stop + 1;
    size_t key = at;
    while (key < stop && bytes[key] != ';' && bytes[key] != '=') ++key;
    entryLines += key > at && key < stop && bytes[key] == '=';
    at = stop;
  }
  if (entryLines <= RESERVE_ITEMS_LIMIT) items.reserve(entryLines);

  // Each line is read as a C string in place: the byte after it is made a
  // NUL for the moment.
  LineReader reader;
  size_t at = 0;
  for (;;) {
    size_t stop = bytes.find('\n', at);
    stop = stop == std::string::npos ? bytes.size() : stop + 1;
    char after = bytes[stop];  // the string's own NUL at the very end
    bytes[stop] = '\0';
    reader.ReadLine(&bytes[at], items);
    bytes[stop] = after;
    if (stop == bytes.size()) break;
    at = stop;
  }
}

namespace {

// Lookups compare against the query cut to the field widths, so a long key
// that Set stored cut is found again by the same long key.
std::string MakeLookupKey(const char* section, const char* key) {
  std::string text(section, strnlen(section, INI_SECTION_MAX));
  text += '\0';
  text.append(key, strnlen(key, INI_KEY_MAX));
  return text;
}

bool ItemMatches(const IniParser::ConfigItem& item, const std::string& lookup) {
  size_t split = lookup.find('\0');
  return lookup.compare(0, split, item.section) == 0 && lookup.compare(split + 1, std::string::npos, item.key) == 0;
}

}  // namespace

IniParser::ConfigItem* IniParser::FindItem(const char* section, const char* key) {
  // The index is rebuilt whole if the list no longer matches it.
  if (indexedItems_ > items.size()) {
    firstItem_.clear();
    indexedItems_ = 0;
  }
  for (; indexedItems_ < items.size(); ++indexedItems_) {
    const ConfigItem& item = items[indexedItems_];
    firstItem_.emplace(MakeLookupKey(item.section, item.key), indexedItems_);  // the first stays
  }
  std::string lookup = MakeLookupKey(section, key);
  auto found = firstItem_.find(lookup);
  if (found == firstItem_.end()) return nullptr;
  ConfigItem* item = &items[found->second];
  if (ItemMatches(*item, lookup)) return item;
  // An entry was changed behind the index's back: fall back to the scan.
  for (ConfigItem& candidate : items) {
    if (ItemMatches(candidate, lookup)) return &candidate;
  }
  return nullptr;
}

namespace {

bool SetItem(IniParser& ini, const char* section, const char* key, const char* value, uint8_t type) {
  IniParser::ConfigItem* item = ini.FindItem(section, key);
  if (!item) {
    ini.items.push_back(IniParser::ConfigItem{});
    item = &ini.items.back();
    CopyField(item->section, section, INI_SECTION_MAX);
    CopyField(item->key, key, INI_KEY_MAX);
  }
  bool nameCut = strnlen(section, INI_SECTION_MAX + 1) > INI_SECTION_MAX || strnlen(key, INI_KEY_MAX + 1) > INI_KEY_MAX;
  item->cut = CopyField(item->value, value, INI_VALUE_MAX) || nameCut;
  item->itemType = type;
  return true;
}

}  // namespace

bool IniParser::GetString(const char* section, const char* key, char* out) {
  const ConfigItem* item = FindItem(section, key);
  if (!item) return false;
  CopyField(out, item->value, INI_VALUE_MAX);
  return true;
}

bool IniParser::GetInteger(const char* section, const char* key, int* out) {
  const ConfigItem* item = FindItem(section, key);
  if (!item) return false;
  *out = static_cast<int>(strtol(item->value, nullptr, 10));
  return true;
}

bool IniParser::GetFloat(const char* section, const char* key, float* out) {
  const ConfigItem* item = FindItem(section, key);
  if (!item) return false;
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
  const ConfigItem* item = FindItem(section, key);
  if (!item) return false;
  *out = strcasecmp(item->value, "true") == 0 || strcmp(item->value, "1") == 0;
  return true;
}

bool IniParser::SetString(const char* section, const char* key, const char* value) {
  return SetItem(*this, section, key, value, INI_STRING);
}

bool IniParser::SetInteger(const char* section, const char* key, int value) {
  char text[INI_VALUE_MAX + 1];
  snprintf(text, sizeof(text), "%d", value);
  return SetItem(*this, section, key, text, INI_INTEGER);
}

bool IniParser::SetFloat(const char* section, const char* key, float value) {
  char text[INI_VALUE_MAX + 1];
  snprintf(text, sizeof(text), "%f", value);
  return SetItem(*this, section, key, text, INI_FLOAT);
}

bool IniParser::SetBool(const char* section, const char* key, bool value) {
  return SetItem(*this, section, key, value ? "true" : "false", INI_BOOL);
}

bool IniParser::SetComment(const char* section, const char* key, const char* text) {
  return SetItem(*this, section, key, text, INI_COMMENT);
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
    if (item.section[0] == '\0') AppendItem(out, item);
  }
  out += '\n';

  // Every distinct section, in the order it first appears, however many,
  // each with its entries in list order: one pass over the list.
  std::unordered_map<std::string, size_t> sectionIndex;
  std::vector<std::vector<const ConfigItem*>> sections;
  for (const ConfigItem& item : items) {
    if (item.section[0] == '\0') continue;
    auto found = sectionIndex.emplace(item.section, sections.size());
    if (found.second) sections.emplace_back();
    sections[found.first->second].push_back(&item);
  }
  for (size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) out += '\n';
    out += '[';
    out += sections[s].front()->section;
    out += "]\n";
    for (const ConfigItem* item : sections[s]) AppendItem(out, *item);
  }
  WriteFileAtomically(path, out.data(), out.size());
}

namespace {

// Follows a chain of symbolic links from path to the file it ends at, so a
// linked settings file (a dotfiles repository, a shared folder) stays a link
// and its target gets the new contents. A link that leads nowhere yet gives
// the path where the file is to be made. False for a loop or a link that
// cannot be read.
bool FindWriteTarget(const char* path, std::string* target) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = current;
      return true;
    }
    char link[PATH_MAX];
    ssize_t length = readlink(current.c_str(), link, sizeof(link) - 1);
    if (length <= 0) return false;
    link[length] = '\0';
    size_t slash = current.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
      current = link;
    else
      current = current.substr(0, slash + 1) + link;
  }
  return false;
}

bool WriteAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t wrote = write(fd, data, len);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    len -= static_cast<size_t>(wrote);
  }
  return true;
}

// The mode a new file gets from open, which mkstemp does not give.
mode_t GetNewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Truncates and writes the file itself: used only when no new file can take
// its place, so a failure half way cannot be undone.
bool RewriteInPlace(const std::string& target, const char* data, size_t len) {
  // Without waiting, in case a FIFO took the file's place since it was checked.
  int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool good = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && WriteAll(fd, data, len);
  good = fsync(fd) == 0 && good;
  return close(fd) == 0 && good;
}

// The folder refuses a new file or the rename (no write permission, a
// sticky folder, a file mounted in place), but the file may still be writable.
bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EBUSY; }

}  // namespace

bool WriteFileAtomically(const char* path, const char* data, size_t len) {
  std::string target;
  if (!FindWriteTarget(path, &target)) return false;
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) return false;

  std::string temp = target + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return exists && IsPermissionError(errno) && RewriteInPlace(target, data, len);

  bool good = WriteAll(fd, data, len);
  if (exists) {
    // The owner first: changing it may clear the set-id bits the mode restores.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      int ignored = fchown(fd, old.st_uid, old.st_gid);  // kept only where permitted
      (void)ignored;
    }
    good = fchmod(fd, old.st_mode & 07777) == 0 && good;
  } else {
    good = fchmod(fd, GetNewFileMode()) == 0 && good;
  }
  // Synced before the rename, so a crash cannot leave a renamed but empty file.
  good = fsync(fd) == 0 && good;
  good = close(fd) == 0 && good;
  if (good && rename(temp.c_str(), target.c_str()) == 0) return true;
  int error = errno;
  unlink(temp.c_str());
  return good && exists && IsPermissionError(error) && RewriteInPlace(target, data, len);
}
