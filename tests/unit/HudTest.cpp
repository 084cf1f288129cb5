// What the HUD shows: the clock as minutes, seconds and hundredths, and the
// count of rings collected.
#include <gtest/gtest.h>

#include <string>

#include "core/KeltoEngine.h"
#include "frontend/Hud.h"
#include "world/Object.h"
#include "world/Player.h"

TEST(Hud, ClockReadsMinutesSecondsHundredths) {
  struct Case {
    uint8_t m, s, h;
    const char* text;
  } cases[] = {
      {0, 0, 0, "0:00.00"},     {0, 5, 90, "0:05.90"},      {1, 0, 0, "1:00.00"},
      {12, 34, 50, "12:34.50"}, {255, 59, 90, "255:59.90"},
  };
  for (const Case& c : cases) {
    char text[16];
    EXPECT_EQ(FormatHudClock(text, sizeof text, c.m, c.s, c.h), (int)std::string(c.text).size());
    EXPECT_STREQ(text, c.text);
  }
  // Too small a buffer keeps what fits, ended.
  char small[5];
  EXPECT_EQ(FormatHudClock(small, sizeof small, 12, 34, 50), 4);
  EXPECT_STREQ(small, "12:3");
}

// The clock as the game counts it: 359 frames read 0:05.90.
TEST(Hud, ClockFollowsTheGamesClock) {
  Minutes = Seconds = SmallSeconds = TimeCount = 0;
  for (int i = 0; i < 359; i++) ProcessTime();
  char text[16];
  FormatHudClock(text, sizeof text, Minutes, Seconds, SmallSeconds);
  EXPECT_STREQ(text, "0:05.90");
}

// Every ring touched counts once, the moment it turns into a sparkle.
TEST(Hud, RingsAreCountedWhenCollected) {
  Player[0].xPos = 0, Player[0].yPos = 0, Player[0].zPos = 0, Player[0].floorProbeY = -3.5f;
  LevelObjects[0] = {OBJECT_RING, 0, 0, 3.5f, 2, 0, 1};
  LevelObjects[1] = {OBJECT_RING, 0, 0, 3.5f, -2, 0, 1};
  LevelObjects[2] = {OBJECT_RING, 0, 50, 3.5f, 0, 0, 1};  // out of reach
  LevelObjects[3] = {OBJECT_SPRING, 0, 0, 3.5f, 0, 0, 1};
  EXPECT_EQ(RingsCollected, 0);
  ProcessObjects();
  EXPECT_EQ(RingsCollected, 2);
  for (int i = 0; i < 20; i++) ProcessObjects();  // sparkling, then gone: no more counts
  EXPECT_EQ(RingsCollected, 2);
}
