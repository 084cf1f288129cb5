// A menu file read as the title screen reads it. The game takes any bytes as
// a menu, so nothing here is refused: what is checked is whether the list
// shows what its author wrote.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "Check.h"

namespace {

const int MENU_FIELD_MAX = 31;  // characters a field keeps
const int SCREEN_GLYPHS = 20;   // characters a menu line shows well

// The font has the capital letters, the digits, the space and "e" (a bracket).
bool IsInFont(unsigned char c) { return std::isupper(c) || std::isdigit(c) || c == ' ' || c == 'e'; }

struct MenuLine {
  std::string text;  // field 0 as written
  bool hasText = false;
};

}  // namespace

void CheckMenuText(CheckReport* report, const std::vector<uint8_t>& bytes, bool zones) {
  int lines = 0, bareFeeds = 0, firstBareLine = -1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i == 0 || bytes[i - 1] != '\r') {
      if (bareFeeds++ == 0) firstBareLine = lines;
    }
    lines++;
  }
  if (lines == 0) {
    ReportFault(report,
                "holds no line feed, so the %s list is empty: end every line with a carriage return and a "
                "line feed",
                zones ? "zone" : "character");
    return;
  }

  // The lines as the reader fills them: a carriage return moves on, "^" ends a field.
  std::vector<MenuLine> menu(lines);
  std::string field, trailing;
  int line = 0, fieldNo = 0;
  for (uint8_t b : bytes) {
    if (b == '^') {
      if (fieldNo == 0 && line < lines && !menu[line].hasText) menu[line] = {field, true};
      field.clear();
      fieldNo++;
    } else if (b == '\r') {
      if (line < lines) line++;
      fieldNo = 0;
      field.clear();
    } else if (b != '\n') {
      field.push_back(char(b));
      if (line >= lines) trailing.push_back(char(b));
    }
  }

  ReportAccepted(report, "a %s list of %d lines", zones ? "zone" : "character", lines);
  if (bareFeeds > 0) {
    ReportFault(report,
                "line %d ends with a line feed alone (%d line%s do): the game moves to the next line only at "
                "a carriage return, so the text lands on the wrong lines. End lines with a carriage return and a "
                "line feed.",
                firstBareLine, bareFeeds, bareFeeds == 1 ? "" : "s");
  }
  if (!trailing.empty()) {
    ReportFault(report,
                "the text after the last line feed (\"%s\") is dropped: end the last line with a carriage "
                "return and a line feed",
                trailing.c_str());
  }
  for (int j = 0; j < lines; ++j) {
    const MenuLine& entry = menu[j];
    if (!entry.hasText) {
      ReportFault(report, "line %d has no \"^\" after its text, so it shows nothing", j);
      continue;
    }
    if (int(entry.text.size()) > MENU_FIELD_MAX) {
      ReportFault(report, "line %d's text is %zu characters long; the game keeps the first %d", j, entry.text.size(),
                  MENU_FIELD_MAX);
    } else if (int(entry.text.size()) > SCREEN_GLYPHS) {
      ReportNote(report, "line %d's text is %zu characters long, wider than the %d that fit the screen well", j,
                 entry.text.size(), SCREEN_GLYPHS);
    }
    for (unsigned char c : entry.text) {
      if (IsInFont(c)) continue;
      char shown[16];
      std::snprintf(shown, sizeof shown, std::isprint(c) ? "\"%c\"" : "the byte %d", c);
      ReportNote(report,
                 "line %d's text holds %s, which the font does not have (it has capital letters, digits, the "
                 "space and \"e\" for a bracket)",
                 j, shown);
      break;
    }
  }
}
