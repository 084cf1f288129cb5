#include "E2E.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "DataFolder.h"

namespace fs = std::filesystem;

// Runs a shell command and returns its standard output; status -1 on failure.
static std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

static std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

bool StartGame(GameProcess* game, bool copyData, const std::string& settingsIni) {
  return MakeGameFolder(game, copyData, settingsIni) && LaunchGame(game);
}

bool MakeGameFolder(GameProcess* game, bool copyData, const std::string& settingsIni) {
  char pattern[] = "/tmp/kelto-e2e-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  game->folder = pattern;
  fs::path data = fs::path(GetRunFolder()) / "Data";
  std::error_code error;
  if (copyData && fs::is_directory(data, error))
    fs::copy(data, fs::path(game->folder) / "Data", fs::copy_options::recursive, error);
  if (!settingsIni.empty()) {
    std::ofstream settings(fs::path(game->folder) / "settings.ini", std::ios::binary);
    settings << settingsIni;
    if (!settings) return false;
  }
  return true;
}

bool WriteGameFile(const GameProcess& game, const std::string& name, const std::string& bytes) {
  if (game.folder.empty()) return false;
  fs::path path = fs::path(game.folder) / name;
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  return !file.fail();
}

// Xvfb resets itself when its last client leaves, and a game that connects
// while it does can be turned away ("no display found"), as a game started
// right after another one quit now and then was. So a launch first connects
// the test program itself, retrying while the server resets, and stays
// connected until the game's window shows or the game ends: no reset can
// start while the game connects. The server still resets after each game
// quits, which the tests need (the reset clears keys a test left held).
static Display* LaunchGuard = nullptr;

void GuardGameLaunch() {
  const char* name = getenv("DISPLAY");
  if (LaunchGuard || !name || !*name) return;
  for (int tries = 0; !LaunchGuard && tries < 50; tries++) {
    LaunchGuard = XOpenDisplay(nullptr);
    if (!LaunchGuard) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

static void EndLaunchGuard() {
  if (LaunchGuard) XCloseDisplay(LaunchGuard);
  LaunchGuard = nullptr;
}

bool LaunchGame(GameProcess* game) {
  if (game->folder.empty() || game->pid > 0) return false;
  GuardGameLaunch();
  game->windowId.clear();
  game->exitStatus = -1;
  std::string binary = GetBuildFolder() + "/kelto3d";
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(game->folder.c_str()) != 0) _exit(127);
    // Mesa's software renderer allocates from its JIT-compiled code, which
    // belongs to no library, so its blocks cannot be suppressed by name and a
    // leak report would fail every clean exit. The game's own units are
    // leak-checked by the unit and GL tests that call them directly.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(binary.c_str(), binary.c_str(), (char*)nullptr);
    _exit(127);
  }
  game->pid = pid;
  return true;
}

// True (and the status stored) when the game has already ended.
static bool CheckGameEnded(GameProcess* game) {
  if (game->pid <= 0) return true;
  int status = 0;
  if (waitpid(game->pid, &status, WNOHANG) != game->pid) return false;
  EndLaunchGuard();
  game->pid = -1;
  game->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool FindGameWindow(GameProcess* game, int timeoutMs) {
  // Polls rather than xdotool's --sync, so a game that dies at start-up
  // ends the wait at once.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CheckGameEnded(game)) return false;
    std::string out = RunCommand("xdotool search --onlyvisible --name 'Kelto-Dravo 3D' 2>/dev/null");
    std::istringstream lines(out);
    std::string first;
    std::getline(lines, first);
    game->windowId = Trim(first);
    if (!game->windowId.empty()) {
      EndLaunchGuard();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EndLaunchGuard();
  return false;
}

std::string GetWindowTitle(const GameProcess& game) {
  return Trim(RunCommand("xdotool getwindowname " + game.windowId + " 2>/dev/null"));
}

static bool WindowExists(const GameProcess& game) {
  int status = 0;
  RunCommand("xdotool getwindowname " + game.windowId + " >/dev/null 2>&1", &status);
  return status == 0;
}

static bool SendKey(const GameProcess& game, const char* action, const std::string& key) {
  if (game.windowId.empty()) return false;
  // xdotool now and then fails to reach a window that has just appeared on a
  // busy X server; a failed attempt sent nothing, so trying again is safe.
  std::string command = std::string("xdotool ") + action + " --window " + game.windowId + " " + key + " 2>/dev/null";
  for (int attempt = 0; attempt < 3; attempt++) {
    int status = 0;
    RunCommand(command, &status);
    if (status == 0) return true;
    if (!WindowExists(game)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool PressKey(const GameProcess& game, const std::string& key) {
  if (!HoldKey(game, key)) return false;
  // A key that ends the game (Escape) takes the window with it before the
  // release arrives; the press itself was delivered.
  return ReleaseKey(game, key) || !WindowExists(game);
}
bool HoldKey(const GameProcess& game, const std::string& key) { return SendKey(game, "keydown", key); }
bool ReleaseKey(const GameProcess& game, const std::string& key) { return SendKey(game, "keyup", key); }

bool CloseGameWindow(const GameProcess& game) {
  if (game.windowId.empty()) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  ::Window window = (::Window)strtoul(game.windowId.c_str(), nullptr, 10);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // XSync makes sure the server has taken the event before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

// Reads a binary PPM (P6, maxval 255) as written by ImageMagick.
static bool ReadPpm(const std::string& path, Screenshot* shot) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> shot->width >> shot->height >> maxval;
  if (!in || magic != "P6" || maxval != 255 || shot->width <= 0 || shot->height <= 0) return false;
  in.get();  // the single whitespace before the pixels
  shot->rgb.resize((size_t)shot->width * shot->height * 3);
  in.read((char*)shot->rgb.data(), (std::streamsize)shot->rgb.size());
  return (size_t)in.gcount() == shot->rgb.size();
}

bool TakeScreenshot(const GameProcess& game, Screenshot* shot, bool root) {
  std::string target = root ? "root" : game.windowId;
  if (target.empty()) return false;
  std::string path = game.folder + "/../" + fs::path(game.folder).filename().string() + ".ppm";
  int status = 0;
  // A capture takes well under a second; one stuck on a window that went away
  // as it started must not hold the whole run.
  RunCommand("timeout 20 import -window " + target + " -depth 8 ppm:" + path + " 2>/dev/null", &status);
  bool ok = status == 0 && ReadPpm(path, shot);
  std::error_code ignored;
  fs::remove(path, ignored);
  return ok;
}

Rgb GetScreenshotPixel(const Screenshot& shot, int x, int y) {
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return {0, 0, 0};
  const uint8_t* p = &shot.rgb[((size_t)y * shot.width + x) * 3];
  return {p[0], p[1], p[2]};
}

int CountScreenshotPixels(const Screenshot& shot, int x0, int y0, int x1, int y1,
                          const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(GetScreenshotPixel(shot, x, y)) ? 1 : 0;
  return n;
}

bool WaitForScreenshot(GameProcess* game, const std::function<bool(const Screenshot&)>& test, Screenshot* shot,
                       int timeoutMs, const std::function<void(const Screenshot&)>& seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CheckGameEnded(game)) return false;
    if (TakeScreenshot(*game, shot)) {
      if (seen) seen(*shot);
      if (test(*shot)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

int WaitForGameExit(GameProcess* game, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!CheckGameEnded(game)) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return game->exitStatus;
}

void StopGame(GameProcess* game) {
  EndLaunchGuard();
  if (game->pid > 0) {
    kill(game->pid, SIGKILL);
    waitpid(game->pid, nullptr, 0);
    game->pid = -1;
  }
  if (!game->folder.empty()) {
    std::error_code ignored;
    fs::remove_all(game->folder, ignored);
    game->folder.clear();
  }
}

std::string ReadGameFile(const GameProcess& game, const std::string& name) {
  std::ifstream in(fs::path(game.folder) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
