// Drives the real game binary under the current X display: a scratch working
// folder, the process, its window (found with xdotool), real key presses,
// screenshots (ImageMagick import) and the exit status.
//
//   GameProcess game;
//   ASSERT_TRUE(StartGame(&game));          // in a fresh folder with the baked Data
//   ASSERT_TRUE(FindGameWindow(&game));
//   PressKey(game, "Escape");
//   EXPECT_EQ(WaitForGameExit(&game, 10000), 0);
//   StopGame(&game);                         // kills if still running, removes the folder
//
// A test that needs files in place before the game starts (mods) calls
// MakeGameFolder, WriteGameFile and LaunchGame instead of StartGame; after an
// exit, LaunchGame runs the game again in the same folder.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GameProcess {
  pid_t pid = -1;
  std::string folder;    // the game's working directory
  std::string windowId;  // X window id, once found
  int exitStatus = -1;   // set by WaitForGameExit
};

// Makes a scratch folder, copies $KELTO_BINARY_DIR/game/Data into it when
// the data has been baked, writes settingsIni as its settings.ini when not
// empty, and starts $KELTO_BINARY_DIR/kelto3d there.
bool StartGame(GameProcess* game, bool copyData = true, const std::string& settingsIni = "");
// StartGame in two steps: the folder, then the process in it.
bool MakeGameFolder(GameProcess* game, bool copyData = true, const std::string& settingsIni = "");
bool LaunchGame(GameProcess* game);
// Connects the test program to the X server, retrying while it resets, and
// stays connected until the game started next shows its window or ends, so
// the server cannot reset while the game connects. LaunchGame and
// LaunchProgram (Launch.h) call it; StopGame ends it too.
void GuardGameLaunch();
// Writes bytes as a file in the game's folder, making its parent folders.
bool WriteGameFile(const GameProcess& game, const std::string& name, const std::string& bytes);
// Waits up to timeoutMs for the visible window titled "Kelto-Dravo 3D..." and
// stores its id. False at once when the game has ended (exitStatus is then set).
// The wait is long because a sanitizer build starting on a busy machine has
// been seen to need over 20 seconds; a window that shows sooner ends it sooner.
bool FindGameWindow(GameProcess* game, int timeoutMs = 60000);
// The window's title as X reports it.
std::string GetWindowTitle(const GameProcess& game);
// Key presses sent to the game's window; names are xdotool's ("Escape", "F4",
// "Return"). PressKey is HoldKey then ReleaseKey, and still succeeds when the
// key ended the game before its release arrived.
bool PressKey(const GameProcess& game, const std::string& key);
bool HoldKey(const GameProcess& game, const std::string& key);
bool ReleaseKey(const GameProcess& game, const std::string& key);
// Asks the window to close as a window manager's close button does (the
// WM_DELETE_WINDOW message of the WM_PROTOCOLS client message); Xvfb runs no
// window manager and xdotool cannot send it.
bool CloseGameWindow(const GameProcess& game);

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel
};
struct Rgb {
  uint8_t r, g, b;
};
// Captures the game's window (or, with root, the whole screen).
bool TakeScreenshot(const GameProcess& game, Screenshot* shot, bool root = false);
// (0, 0) is the top-left corner; outside the picture gives black.
Rgb GetScreenshotPixel(const Screenshot& shot, int x, int y);
// The pixels in the rectangle x0 <= x < x1, y0 <= y < y1 that pass the test.
int CountScreenshotPixels(const Screenshot& shot, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test);
// Takes screenshots of the game's window until one passes the test (true,
// that one in *shot) or timeoutMs has passed; a game that has ended fails at
// once. Every shot taken is also handed to seen, when given.
bool WaitForScreenshot(GameProcess* game, const std::function<bool(const Screenshot&)>& test, Screenshot* shot,
                       int timeoutMs = 30000, const std::function<void(const Screenshot&)>& seen = nullptr);

// The exit status, or -1 when the game did not end within timeoutMs or died
// from a signal.
int WaitForGameExit(GameProcess* game, int timeoutMs);
// Kills the game if it still runs and removes its folder.
void StopGame(GameProcess* game);
// The contents of a file in the game's folder ("" when missing).
std::string ReadGameFile(const GameProcess& game, const std::string& name);
