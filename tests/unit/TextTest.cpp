#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/Text.h"

namespace {

std::vector<int> Glyphs(const TextMenuItem& item) { return std::vector<int>(item.text, item.text + item.length); }

}  // namespace

TEST(Text, ConvertsPlainTextToGlyphCodes) {
  struct Case {
    std::string text;
    std::vector<int> glyphs;
  } cases[] = {
      {"DEBUG MENU", {4, 5, 2, 21, 7, 0, 13, 5, 14, 21}},
      {"e00e", {37, 27, 27, 37}},
      {" ", {0}},
      {std::string(1, '\0'), {0}},
      {"AZ09", {1, 26, 27, 36}},
      // Lower-case a..d land on the glyphs of 6..9; a digit is converted once.
      {"abcd", {33, 34, 35, 36}},
      {"~", {'~'}},
  };
  for (const Case& c : cases) {
    TextMenu menu = {};
    TextMeDo(c.text.data(), &menu, 1, 0, int(c.text.size()));
    EXPECT_EQ(Glyphs(menu.items[0]), c.glyphs) << c.text;
    ReleaseTextMenu(&menu);
  }
}

TEST(Text, MenuRebuildStartsEmptyAndRefusesLinesItDoesNotHave) {
  TextMenu menu = {};
  TextMeDo("TITLE", &menu, 3, 0, 5);
  SetGameText("TWO", &menu, 2, 3);
  SetMenuSelMode(&menu, 2);
  EXPECT_EQ(menu.count, 3);
  EXPECT_EQ(menu.items[1].text, nullptr);
  EXPECT_EQ(menu.items[1].length, 0);
  EXPECT_EQ(std::vector<int>(menu.selectFlags, menu.selectFlags + 3), (std::vector<int>{0, 0, 1}));

  // Lines and flags outside the menu are ignored, not written.
  SetGameText("X", &menu, 3, 1);
  SetGameText("X", &menu, -1, 1);
  SetMenuSelMode(&menu, 3);
  SetMenuSelMode(&menu, -1);

  // Rewriting a line replaces its glyphs; a rebuild clears every flag.
  SetGameText("ONE", &menu, 2, 3);
  EXPECT_EQ(Glyphs(menu.items[2]), (std::vector<int>{15, 14, 5}));
  TextMeDo("NEW", &menu, 2, 1, 3);
  EXPECT_EQ(menu.count, 2);
  EXPECT_EQ(menu.items[0].length, 0);
  EXPECT_EQ(Glyphs(menu.items[1]), (std::vector<int>{14, 5, 23}));
  EXPECT_EQ(menu.selectFlags[1], 0);

  // A menu without lines takes no text at all.
  TextMeDo("ZONES", &menu, 0, 0, 5);
  EXPECT_EQ(menu.count, 0);
  ReleaseTextMenu(&menu);
}

TEST(Text, ClippedAlphas) {
  struct Case {
    int fadeTop, fadeBottom;
    bool drawn;
    int top, bottom;
  } cases[] = {
      {0, 0, true, 127, 127},
      {0, 4, true, 127, 63},
      {12, 0, true, 0, 63},
      {0, 12, true, 63, 0},
      {8, 8, true, 0, 0},
      {9, 4, true, 0, 111},
      {15, 0, true, 0, 15},
      {0, 16, false, 0, 0},
      {16, 0, false, 0, 0},
      // The test is on the bitwise or: 8 | 7 is 15, drawn; 200 is not.
      {8, 7, true, 0, 15},
      {200, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t top = 99, bottom = 99;
    bool drawn = GetClippedAlphas(uint8_t(c.fadeTop), uint8_t(c.fadeBottom), &top, &bottom);
    EXPECT_EQ(drawn, c.drawn) << c.fadeTop << "," << c.fadeBottom;
    if (drawn) {
      EXPECT_EQ(top, c.top) << c.fadeTop << "," << c.fadeBottom;
      EXPECT_EQ(bottom, c.bottom) << c.fadeTop << "," << c.fadeBottom;
    }
  }
}
