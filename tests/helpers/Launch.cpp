/*
 * Starts programs as child processes and inspects what they leave in streams, folders and X
 * windows. RunProgram waits for the end and returns the output, while LaunchProgram returns at
 * once and leaves the pid in a GameProcess for the caller to follow. Both fork and hand the child
 * to ExecIn, which never returns. The window functions open an X connection of their own for each
 * call and pass window ids as decimal text, so the result of FindWindowNamed fits GetWindowIcon.
 */
#include "Launch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

static std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// In the child: the folder, the environment, the streams, then the program.
static void ExecIn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const EnvChanges& env, const std::string& outPath, const std::string& errPath) {
  // _exit rather than exit, so the forked copy does not run the test program's exit handlers or
  // flush its buffered output a second time.
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  for (const auto& change : env) {
    // A null value removes the variable. The changes touch only the child's environment.
    if (change.second)
      setenv(change.first.c_str(), change.second, 1);
    else
      unsetenv(change.first.c_str());
  }
  // The sanitizer build's game runs without leak checks (see E2E.cpp).
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  // A program that reads its input gets end of file at once instead of waiting on the terminal.
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  if (!outPath.empty()) {
    // Opened after the chdir, so a relative path is taken from the new folder. An empty path
    // leaves the stream shared with the test program.
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
  }
  if (!errPath.empty()) {
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
  }
  // The pointers borrow from program and args, which stay alive until execvp replaces the process.
  // The list must end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A name without a slash is looked up in PATH. execvp returns only when it fails, and the child
  // then ends with 127, as a shell reports a missing command.
  execvp(program.c_str(), argv.data());
  _exit(127);
}

// Sends output to files rather than pipes: a child that prints a lot cannot block on a full pipe
// while this function only polls for its end.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                     const EnvChanges& env, int timeoutMs) {
  RunResult result;
  std::string streams = MakeScratchFolder();
  std::string outPath = streams + "/out", errPath = streams + "/err";
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) ExecIn(program, args, folder, env, outPath, errPath);
  if (pid > 0) {
    int status = 0;
    bool ended = false;
    while (!ended) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
        // The second waitpid blocks until the killed child is reaped, so no zombie stays behind
        // and its files are complete before they are read. result.status keeps its initial value
        // after a timeout.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  // Includes the polling step, so a run can appear about 10 ms longer than it was.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  std::error_code ignored;
  fs::remove_all(streams, ignored);
  return result;
}

// Refuses while game still holds a running pid, which would otherwise be lost. game->folder is not
// set from folder, so StopGame does not delete the folder given here.
bool LaunchProgram(GameProcess* game, const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const EnvChanges& env, const std::string& errPath) {
  if (game->pid > 0) return false;
  // Must come before the fork, so the X server is already held when the new program connects.
  GuardGameLaunch();
  game->windowId.clear();
  game->exitStatus = -1;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) ExecIn(program, args, folder, env, "", errPath);
  game->pid = pid;
  return true;
}

std::string MakeScratchFolder() {
  char pattern[] = "/tmp/kelto-e2e-XXXXXX";
  return mkdtemp(pattern) ? pattern : "";
}

// Directory order is unspecified, so the names are sorted to give tests a stable list. A folder a
// holding b.txt gives "a/" and "a/b.txt". A folder that cannot be opened gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string name = fs::relative(it->path(), folder).string();
    if (it->is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

static std::string RunOutput(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return out;
  }
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  // Reading to end of file comes first, as a command with a full pipe could not finish and pclose
  // would wait for it forever.
  int rc = pclose(pipe);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The first window below parent whose name contains title, depth first.
static ::Window FindNamedBelow(Display* display, ::Window parent, const std::string& title) {
  ::Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < count && !found; i++) {
    // The name's bytes whatever their type: SDL's boxes name themselves in UTF-8.
    Atom type;
    int format = 0;
    unsigned long length = 0, after = 0;
    unsigned char* name = nullptr;
    // The limit of 1024 counts 32-bit units, so up to 4096 bytes of the name are read.
    if (XGetWindowProperty(display, children[i], XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &length,
                           &after, &name) == Success &&
        name) {
      // Format 8 means length counts bytes. IsViewable also requires every ancestor to be mapped,
      // so a window that exists but is not shown yet does not match and the caller keeps polling.
      XWindowAttributes attributes;
      if (format == 8 && std::string((const char*)name, length).find(title) != std::string::npos &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
    }
    if (name) XFree(name);
    // A window is tested before its descendants, so the outer one wins when both names match.
    if (!found) found = FindNamedBelow(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// Searches once before looking at the deadline, so a timeout of 0 still makes one attempt. Returns
// "" on timeout or when no display can be opened.
std::string FindWindowNamed(const std::string& title, int timeoutMs) {
  // Xlib rather than xdotool, which does not list the windows of SDL's message boxes.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  ::Window found = FindNamedBelow(display, DefaultRootWindow(display), title);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    found = FindNamedBelow(display, DefaultRootWindow(display), title);
  }
  XCloseDisplay(display);
  return found ? std::to_string(found) : "";
}

// The arguments pass through a shell, so text with spaces or special characters must arrive
// already quoted.
bool RunXdotool(const std::string& arguments) {
  int status = 0;
  RunOutput("xdotool " + arguments + " >/dev/null 2>&1", &status);
  return status == 0;
}

bool GetWindowIcon(const std::string& windowId, std::vector<unsigned long>* values) {
  values->clear();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display, (::Window)strtoul(windowId.c_str(), nullptr, 10),
                                  XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                                  &format, &count, &after, &data);
  // Xlib hands 32-bit properties over as longs.
  if (status == Success && data && format == 32) {
    // Each 32-bit value comes in a long, sign-extended where long is wider.
    const unsigned long* longs = (const unsigned long*)data;
    // With 64-bit longs, 0xFF102030 can arrive as 0xFFFFFFFFFF102030, and the mask brings back
    // 0xFF102030.
    for (unsigned long i = 0; i < count; i++) values->push_back(longs[i] & 0xFFFFFFFFul);
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return !values->empty();
}
