// The bounded byte cursor, whole-file loading and the level data-directory table.
#include "assets/Reader.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "config/RegularFile.h"
#include "config/String.h"
#include "mods/ModAPI.h"

// ---- Bounded byte cursor ----------------------------------------------------

void InitCursor(ByteCursor* cursor, const uint8_t* data, size_t length) {
  cursor->data = data;
  cursor->length = data ? length : 0;
  cursor->position = 0;
  cursor->failed = false;
}

size_t GetCursorRemaining(const ByteCursor* cursor) { return cursor->failed ? 0 : cursor->length - cursor->position; }

bool CheckCursorRemaining(const ByteCursor* cursor, size_t count) { return GetCursorRemaining(cursor) >= count; }

// Claims count bytes, or fails the cursor for good when fewer remain.
static const uint8_t* TakeBytes(ByteCursor* cursor, size_t count) {
  if (!CheckCursorRemaining(cursor, count)) {
    cursor->failed = true;
    return nullptr;
  }
  const uint8_t* bytes = cursor->data + cursor->position;
  cursor->position += count;
  return bytes;
}

bool ReadU8(ByteCursor* cursor, uint8_t* value) {
  const uint8_t* b = TakeBytes(cursor, 1);
  *value = b ? b[0] : 0;
  return b != nullptr;
}

bool ReadU16(ByteCursor* cursor, uint16_t* value) {
  const uint8_t* b = TakeBytes(cursor, 2);
  *value = b ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0;
  return b != nullptr;
}

bool ReadU32(ByteCursor* cursor, uint32_t* value) {
  const uint8_t* b = TakeBytes(cursor, 4);
  *value = b ? (uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24) : 0;
  return b != nullptr;
}

bool ReadFloat(ByteCursor* cursor, float* value) {
  uint32_t bits;
  bool ok = ReadU32(cursor, &bits);
  std::memcpy(value, &bits, sizeof bits);
  return ok;
}

bool ReadBytes(ByteCursor* cursor, void* out, size_t count) {
  const uint8_t* b = TakeBytes(cursor, count);
  if (b && count) std::memcpy(out, b, count);
  return b != nullptr;
}

bool SkipBytes(ByteCursor* cursor, size_t count) { return TakeBytes(cursor, count) != nullptr; }

// ---- Whole files -------------------------------------------------------------

bool PrepareDataPath(char* buffer, const char* path) {
  buffer[0] = '\0';
  if (strnlen(path, MOD_PATH_MAX + 1) > MOD_PATH_MAX) return false;
  StrCopy(buffer, path);
  ModFilePath(buffer);
  return true;
}

void LoadFile(FileInfo* info, const char* path) {
  info->data = nullptr;
  info->length = 0;
  char buffer[PATH_BUFFER_SIZE];
  if (!PrepareDataPath(buffer, path)) return;
  // Only a regular file is data: a FIFO, a device or a folder reads as missing.
  FILE* file = OpenRegularFile(buffer);
  if (!file) return;
  // A file that cannot be measured, or that does not fit the 32-bit length,
  // is treated as missing.
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || size >= INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return;
  }
  uint8_t* data = new uint8_t[size + 1];
  if (std::fread(data, 1, size, file) != static_cast<size_t>(size)) {
    delete[] data;
    std::fclose(file);
    return;
  }
  std::fclose(file);
  info->data = data;
  info->length = static_cast<int32_t>(size);
}

// ---- Level data directories --------------------------------------------------

LDirectoryEntry* LDirectory = nullptr;
int32_t LDirectoryCount = 0;

void AllocateDirectories(int count) {
  // new[] of a negative size throws std::bad_array_new_length before any change.
  LDirectoryEntry* table = new LDirectoryEntry[count + 1]();
  delete[] LDirectory;
  LDirectory = table;
  LDirectoryCount = count + 1;
}

// The entry for a 1-based row, or null when the row is outside the table.
static LDirectoryEntry* FindDirectoryRow(int row) {
  if (!LDirectory || row < 1 || row > LDirectoryCount) return nullptr;
  return &LDirectory[row - 1];
}

void SetLevelDirectory(const char* text, unsigned char length, int row) {
  LDirectoryEntry* entry = FindDirectoryRow(row);
  if (!entry) return;
  if (length != 0) std::memcpy(entry->directory, text, length < 4 ? length : 4);
  entry->directoryLength = length;
  size_t whole = length < sizeof entry->directoryName ? length : sizeof entry->directoryName - 1;
  std::memcpy(entry->directoryName, text, whole);
  entry->directoryName[whole] = '\0';
}

void SetActNumber(const char* text, unsigned char length, int row) {
  LDirectoryEntry* entry = FindDirectoryRow(row);
  if (!entry) return;
  if (length != 0) std::memcpy(entry->act, text, length < 4 ? length : 4);
  entry->actLength = length;
  size_t whole = length < sizeof entry->actName ? length : sizeof entry->actName - 1;
  std::memcpy(entry->actName, text, whole);
  entry->actName[whole] = '\0';
}

// Appends up to count characters of text at *used, keeping room for the NUL.
static bool AppendPath(char* buffer, size_t* used, const char* text, int count) {
  if (count <= 0) return true;
  if (*used + static_cast<size_t>(count) > MOD_PATH_MAX) return false;
  std::memcpy(buffer + *used, text, count);
  *used += count;
  return true;
}

// Composes "Data/Levels/" + directory [+ "/Act" + act] + name into buffer and
// redirects it. False when the entry does not exist or the path is too long.
static bool ComposeDirectoryPath(char* buffer, int index, bool withAct, const char* name, int nameLength) {
  buffer[0] = '\0';
  if (!LDirectory || index < 0 || index >= LDirectoryCount) return false;
  const LDirectoryEntry& entry = LDirectory[index];
  size_t used = 0;
  bool ok = AppendPath(buffer, &used, "Data/Levels/", 12) &&
            AppendPath(buffer, &used, entry.directory, entry.directoryLength < 4 ? entry.directoryLength : 4);
  if (withAct) {
    ok = ok && AppendPath(buffer, &used, "/Act", 4) &&
         AppendPath(buffer, &used, entry.act, entry.actLength < 4 ? entry.actLength : 4);
  }
  ok = ok && AppendPath(buffer, &used, name, nameLength);
  if (!ok) {
    buffer[0] = '\0';
    return false;
  }
  buffer[used] = '\0';
  ModFilePath(buffer);
  return true;
}

void LoadDirectoryFile(FileInfo* info, int index, const char* name, int nameLength) {
  char buffer[PATH_BUFFER_SIZE];
  info->data = nullptr;
  info->length = 0;
  if (ComposeDirectoryPath(buffer, index, false, name, nameLength)) LoadFile(info, buffer);
}

void LoadDirectoryActFile(FileInfo* info, int index, const char* name, int nameLength) {
  char buffer[PATH_BUFFER_SIZE];
  info->data = nullptr;
  info->length = 0;
  if (ComposeDirectoryPath(buffer, index, true, name, nameLength)) LoadFile(info, buffer);
}

bool LoadDirectoryGraphic(int index, const char* name, int nameLength, char* path) {
  char buffer[PATH_BUFFER_SIZE];
  bool ok = ComposeDirectoryPath(buffer, index, false, name, nameLength);
  if (path) StrCopy(path, buffer);
  return ok;
}

void CreateDirectories() {
  for (int i = 0; i < 6 && i < LDirectoryCount; ++i) {
    LDirectory[i].directory[0] = 'R';
    LDirectory[i].directory[1] = i < 3 ? '1' : '2';
    LDirectory[i].directoryLength = 2;
  }
}
