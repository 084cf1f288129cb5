// Screenshot names: the date and time, and never a file that is already there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ScratchFolder.h"
#include "platform/Screenshot.h"

namespace {

// 2026-03-04 05:06:07 UTC.
const time_t WHEN = 1772600767;

std::string Take(const char* folder) {
  char path[256];
  FILE* file = CreateScreenshotFile(folder, WHEN, path, sizeof(path));
  if (!file) return "<none>";
  fputs("new", file);
  fclose(file);
  return path;
}

TEST(Screenshot, NamedByDateAndTimeAndNeverOverwriting) {
  setenv("TZ", "UTC", 1);
  tzset();
  ScratchFolder folder;
  EXPECT_EQ(Take("."), "./2026-03-04_05-06-07.png");
  EXPECT_EQ(Take("."), "./2026-03-04_05-06-07-2.png");
  // A file of the player's own with the next name is passed over, untouched.
  WriteTestFile("2026-03-04_05-06-07-3.png", "mine");
  EXPECT_EQ(Take("."), "./2026-03-04_05-06-07-4.png");
  EXPECT_EQ(ReadTestFile("2026-03-04_05-06-07-3.png"), "mine");
  EXPECT_EQ(ReadTestFile("2026-03-04_05-06-07.png"), "new");
}

TEST(Screenshot, NoNameWhenTheFolderIsMissingOrThePathTooLong) {
  ScratchFolder folder;
  EXPECT_EQ(Take("missing"), "<none>");
  char path[16];
  EXPECT_EQ(CreateScreenshotFile(".", WHEN, path, sizeof(path)), nullptr);
}

}  // namespace
