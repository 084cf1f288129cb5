// Runs the game (or any program) with arguments and a changed environment,
// for the end-to-end tests of the command line, the start-up errors and the
// install. Works with the GameProcess of E2E.h, so a game started here is
// found, driven and stopped with the usual helpers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "E2E.h"

// Environment changes: a name with a value sets it, with null removes it.
using EnvChanges = std::vector<std::pair<std::string, const char*>>;

struct RunResult {
  int status = -1;  // exit status; -1 when killed after the time ran out or by a signal
  std::string out, err;
  double seconds = 0;  // from the start to the end
};

// Runs program with args in folder and waits up to timeoutMs for it to end,
// killing it then. Standard input is empty.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                     const EnvChanges& env, int timeoutMs);
// Starts program (the game, or a launcher of it) with args in folder as
// game's process; game->folder is left as it is (StopGame removes it).
// Standard error goes to errPath when not empty.
bool LaunchProgram(GameProcess* game, const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const EnvChanges& env, const std::string& errPath = "");
// A fresh empty folder under /tmp.
std::string MakeScratchFolder();
// The names in a folder, sorted, "/" after folders; recursive.
std::vector<std::string> ListFolder(const std::string& folder);
// The window id of the first visible window whose name contains title, or
// "" when none shows within timeoutMs.
std::string FindWindowNamed(const std::string& title, int timeoutMs);
// Runs an xdotool command line (after "xdotool "); true on success.
bool RunXdotool(const std::string& arguments);
// The window's _NET_WM_ICON: width, height, then ARGB pixels, rows top first.
bool GetWindowIcon(const std::string& windowId, std::vector<unsigned long>* values);
