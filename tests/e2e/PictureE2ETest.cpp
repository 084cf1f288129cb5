// What the player sees besides the game: the F12 screenshot, the F3 frame
// counter, the picture's shape in a window of another shape, the window icon.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "E2E.h"
#include "Launch.h"

namespace fs = std::filesystem;

namespace {

bool IsBlack(Rgb p) { return p.r < 8 && p.g < 8 && p.b < 8; }

// Pixels that differ by more than tolerance in any channel, within a rectangle.
int CountChanged(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1, int tolerance = 24) {
  int changed = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      Rgb p = GetScreenshotPixel(a, x, y), q = GetScreenshotPixel(b, x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
        changed++;
    }
  return changed;
}

class PictureE2E : public ::testing::Test {
 protected:
  GameProcess game;
  void TearDown() override { StopGame(&game); }

  // Starts the game and pauses it, so the picture stands still.
  void StartPaused() {
    ASSERT_TRUE(StartGame(&game));
    ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
    Screenshot shot;
    // The level is drawn once the ground's checkers show.
    ASSERT_TRUE(WaitForScreenshot(
        &game,
        [](const Screenshot& s) {
          return CountScreenshotPixels(s, 0, 240, s.width, s.height, [](Rgb p) { return p.b > 150 && p.r < 100; }) >
                 5000;
        },
        &shot));
    // The pause reads the key's state once a frame, so the key is held long
    // enough for a frame to see it.
    ASSERT_TRUE(HoldKey(game, "Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(ReleaseKey(game, "Return"));
    ASSERT_TRUE(WaitForStill(&shot));
  }
  // Waits until two screenshots a little apart are the same; that one in *shot.
  bool WaitForStill(Screenshot* shot) {
    Screenshot last;
    bool have = false;
    return WaitForScreenshot(
        &game,
        [&](const Screenshot& s) {
          bool same = have && s.width == last.width && s.height == last.height && s.rgb == last.rgb;
          last = s;
          have = true;
          return same;
        },
        shot, 30000);
  }
};

TEST_F(PictureE2E, F12WritesThePictureOnScreenAsAPng) {
  StartPaused();
  Screenshot onScreen;
  ASSERT_TRUE(WaitForStill(&onScreen));
  ASSERT_TRUE(PressKey(game, "F12"));
  fs::path folder = fs::path(game.folder) / "screenshots";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> names;
  while (std::chrono::steady_clock::now() < deadline) {
    names = ListFolder(folder.string());
    if (!names.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(names.size(), 1u);
  // Named by date and time: YYYY-MM-DD_HH-MM-SS.png.
  EXPECT_EQ(names[0].size(), 23u) << names[0];
  EXPECT_EQ(names[0].substr(4, 1) + names[0].substr(7, 1) + names[0].substr(10, 1), "--_") << names[0];
  EXPECT_EQ(names[0].substr(19), ".png");

  // The file is there once named; its bytes follow as the PNG is encoded.
  int width = 0, height = 0, channels = 0;
  unsigned char* png = nullptr;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!png && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    png = stbi_load((folder / names[0]).c_str(), &width, &height, &channels, 3);
  }
  ASSERT_NE(png, nullptr) << stbi_failure_reason();
  Screenshot saved;
  saved.width = width;
  saved.height = height;
  saved.rgb.assign(png, png + (size_t)width * height * 3);
  stbi_image_free(png);
  ASSERT_EQ(width, onScreen.width);
  ASSERT_EQ(height, onScreen.height);
  EXPECT_EQ(CountChanged(saved, onScreen, 0, 0, width, height, 2), 0);

  // A second picture in the same second never replaces the first.
  ASSERT_TRUE(PressKey(game, "F12"));
  ASSERT_TRUE(PressKey(game, "F12"));
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && ListFolder(folder.string()).size() < 3)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ListFolder(folder.string()).size(), 3u);
}

TEST_F(PictureE2E, F3ShowsAndHidesTheCounterInTheTopRightCorner) {
  StartPaused();
  Screenshot before, shown, hidden;
  ASSERT_TRUE(WaitForStill(&before));
  ASSERT_TRUE(PressKey(game, "F3"));
  ASSERT_TRUE(WaitForScreenshot(
      &game, [&](const Screenshot& s) { return CountChanged(before, s, 480, 0, 640, 60) > 200; }, &shown));
  // Only the corner changed. Its lines are right-aligned, so a line of more
  // digits ("LOGIC 120": 9 glyphs of 20 pixels) reaches further left.
  EXPECT_EQ(CountChanged(before, shown, 0, 0, 400, 480), 0);
  EXPECT_EQ(CountChanged(before, shown, 400, 60, 640, 480), 0);
  ASSERT_TRUE(PressKey(game, "F3"));
  ASSERT_TRUE(WaitForScreenshot(
      &game, [&](const Screenshot& s) { return CountChanged(before, s, 0, 0, 640, 480) == 0; }, &hidden));
}

TEST_F(PictureE2E, AWideWindowShowsTheSamePictureBetweenBars) {
  StartPaused();
  Screenshot normal, wide;
  ASSERT_TRUE(WaitForStill(&normal));
  ASSERT_TRUE(RunXdotool("windowmove " + game.windowId + " 0 0"));
  ASSERT_TRUE(RunXdotool("windowsize " + game.windowId + " 1280 720"));
  ASSERT_TRUE(WaitForScreenshot(
      &game,
      [](const Screenshot& s) {
        return s.width == 1280 && s.height == 720 && CountScreenshotPixels(s, 0, 0, 1280, 720, IsBlack) > 2 * 150 * 720;
      },
      &wide));
  ASSERT_TRUE(WaitForStill(&wide));
  // Black bars of 160 pixels at the sides, nothing black-bar-like above or below.
  EXPECT_EQ(CountScreenshotPixels(wide, 0, 0, 160, 720, IsBlack), 160 * 720);
  EXPECT_EQ(CountScreenshotPixels(wide, 1120, 0, 1280, 720, IsBlack), 160 * 720);
  EXPECT_LT(CountScreenshotPixels(wide, 160, 0, 1120, 4, IsBlack), 50);
  // The picture between them is the 640 x 480 picture at 1.5 times its size:
  // scaled back down it matches, where a stretched one would not.
  long difference = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      Rgb p = GetScreenshotPixel(normal, x, y);
      Rgb q = GetScreenshotPixel(wide, 160 + x * 3 / 2, y * 3 / 2);
      difference += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  double mean = (double)difference / (640 * 480 * 3);
  EXPECT_LT(mean, 6.0);
  std::string keep = std::getenv("KELTO_WRITE_RENDERS") ? std::getenv("KELTO_WRITE_RENDERS") : "";
  if (!keep.empty()) {
    FILE* out = fopen((keep + "/wide-window.ppm").c_str(), "wb");
    if (out) {
      fprintf(out, "P6\n%d %d\n255\n", wide.width, wide.height);
      fwrite(wide.rgb.data(), 1, wide.rgb.size(), out);
      fclose(out);
    }
  }
}

TEST_F(PictureE2E, TheWindowCarriesTheGamesIcon) {
  ASSERT_TRUE(StartGame(&game));
  ASSERT_TRUE(FindGameWindow(&game)) << "exit status " << game.exitStatus;
  std::vector<unsigned long> values;
  ASSERT_TRUE(GetWindowIcon(game.windowId, &values));
  ASSERT_EQ(values.size(), 2u + 128 * 128);
  EXPECT_EQ(values[0], 128u);
  EXPECT_EQ(values[1], 128u);
  // ARGB: the tile's corner is clear, the ring opaque and golden.
  EXPECT_EQ(values[2] >> 24, 0u);
  unsigned long ring = values[2 + 64 * 128 + 64 + 35];
  EXPECT_EQ(ring >> 24, 255u);
  EXPECT_GT((ring >> 16) & 0xFF, 150u);
  EXPECT_LT(ring & 0xFF, 150u);
}

}  // namespace
