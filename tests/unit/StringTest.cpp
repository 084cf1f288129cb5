/*
 * Pins down the edge cases of string copying, last-token search and case-blind comparison, such as
 * empty strings, overlapping matches and prefixes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/String.h"

TEST(String, StrCopyCopiesTheTerminatingNul) {
  char buffer[8];
  // Without this known fill, the check on buffer[4] would read an indeterminate byte.
  std::memset(buffer, 'x', sizeof buffer);
  StrCopy(buffer, "abc");
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'x');  // nothing past the NUL is touched
  StrCopy(buffer, "");
  EXPECT_STREQ(buffer, "");
}

TEST(String, FindLastStringTokenTable) {
  struct Case {
    const char* text;
    const char* token;
    // Start index of the last match, or -1; an empty token gives the last character's index, 2 for
    // "abc", but -1 in empty text.
    int expected;
  } cases[] = {
      {"data/a/data/b", "data", 7},
      {"abc", "x", -1},
      {"", "a", -1},
      {"", "", -1},
      {"abc", "", 2},
      {"ab", "abc", -1},       // token longer than the text
      {"aaaa", "aa", 2},       // overlapping occurrences: the last start
      {"xData/", "Data/", 1},  // case matters
      {"xdata/", "Data/", -1},
      {"Data/Levels/Data/", "Data/", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLastStringToken(c.text, c.token), c.expected) << '"' << c.text << "\" / \"" << c.token << '"';
  }
}

TEST(String, TwoArgumentStrncmpIgnoresCase) {
  EXPECT_EQ(strncmp("Data", "dATA"), 0);
  EXPECT_EQ(strncmp("", ""), 0);
  EXPECT_LT(strncmp("a", "b"), 0);
  // By raw ASCII codes 'B' (66) sorts before 'a' (97), so this passes only if case is folded
  // first.
  EXPECT_GT(strncmp("B", "a"), 0);
  EXPECT_GT(strncmp("ab", "a"), 0);
  EXPECT_LT(strncmp("A", "ab"), 0);
  EXPECT_EQ(strncmp("b", "A"), 'b' - 'a');  // the difference of the lower-cased characters
}
