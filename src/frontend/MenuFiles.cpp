// The menu definition files: plain text, one menu line per CR LF, fields
// ended by "^". The menu gets one line per line feed; a carriage return
// moves the reader to the next line. Whatever the bytes, the reader only
// writes lines the menu has and rows the level-directory table has: a
// missing or empty file, or one without line feeds, gives an empty list.
#include "assets/Reader.h"
#include "frontend/TitleScreen.h"

namespace {

// A field keeps at most this many characters; the rest are dropped.
constexpr int MENU_FIELD_MAX = 31;

// Takes a field ended by "^": the text of the line's first field, and on
// the zone list the directory, act and heading flag of lines 1 and on.
void StoreField(TextMenu* menu, bool zones, int lines, int line, int fieldNo, const char* field, int fieldLength) {
  // Line 0 is the list's title: it has no row in the directory table,
  // which counts its rows from 1, so only its text is taken.
  if (fieldNo == 0) {
    SetGameText(field, menu, line, fieldLength);
    return;
  }
  if (!zones || line < 1 || line >= lines) return;
  if (fieldNo == 1) SetLevelDirectory(field, (unsigned char)fieldLength, line);
  if (fieldNo == 2) SetActNumber(field, (unsigned char)fieldLength, line);
  if (fieldNo == 3 && fieldLength > 0 && field[0] == '1') SetMenuSelMode(menu, line);
}

void ReadMenuFile(TextMenu* menu, const char* path, bool zones) {
  FileInfo file = {};
  // Any bytes make a menu; only a file that cannot be read is refused.
  char opened[PATH_BUFFER_SIZE];
  LoadDataFile(&file, path, opened);
  int length = file.data != nullptr && file.length > 0 ? file.length : 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data);
  int lines = 0;
  for (int i = 0; i < length; ++i) lines += bytes[i] == '\n';

  TextMeDo("ZONES", menu, lines, 0, 5);
  AllocateDirectories(lines);

  char field[MENU_FIELD_MAX + 1];
  int fieldLength = 0;
  int fieldNo = 0;
  int line = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char b = bytes[i];
    if (b == '^') {
      StoreField(menu, zones, lines, line, fieldNo, field, fieldLength);
      fieldLength = 0;
      if (fieldNo < 4) ++fieldNo;  // later fields all mean nothing
    } else if (b == '\r') {
      if (line < lines) ++line;
      fieldNo = 0;
      fieldLength = 0;
    } else if (b != '\n') {
      if (fieldLength < MENU_FIELD_MAX) field[fieldLength++] = char(b);
    }
  }
  delete[] file.data;

  menu->selection = 0;
  menu->marked = 0;
  menu->alignment = zones ? MENU_ALIGN_RIGHT : MENU_ALIGN_LEFT;
  menu->highlightMode = zones ? MENU_HIGHLIGHT_HEADING : MENU_HIGHLIGHT_SELECTION;
}

}  // namespace

void LoadCharacterMenu(TextMenu* menu) { ReadMenuFile(menu, "Data/Title/Characters.mdf", false); }

void LoadZoneMenu(TextMenu* menu) { ReadMenuFile(menu, "Data/Title/Zones.mdf", true); }
