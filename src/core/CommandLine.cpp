// The command line. Options only: the game takes no file names, so anything
// that is not an option it knows is refused with the usage and status 2,
// rather than guessed at. "--dir DIR" and "--dir=DIR" are both accepted; the
// last of a repeated option wins, so a launcher's defaults can be overridden.
#include "core/CommandLine.h"

#include <SDL2/SDL.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "config/Userdata.h"
#include "core/KeltoEngine.h"

#ifndef KELTO_VERSION
#define KELTO_VERSION "unknown"
#endif

static const char USAGE[] =
    "usage: kelto3d [options]\n"
    "Kelto-Dravo 3D: A Holvad Test, a small 3D platform game.\n"
    "\n"
    "  --dir DIR      run in DIR: settings.ini, mods/ and screenshots/ are there,\n"
    "                 and so is Data/ unless --data names another folder\n"
    "  --data DIR     read the game's data from DIR/Data\n"
    "  --fullscreen   start in full screen, for this run only\n"
    "  --windowed     start in a window, for this run only\n"
    "  --version      print the version and exit\n"
    "  --help         print this help and exit\n"
    "\n"
    "Without --dir the game runs in the current folder.\n";

static const char ERROR_TITLE[] = "Kelto-Dravo 3D Start-up Error";

const char* GetUsageText() { return USAGE; }

static int RefuseOption(const char* why, const char* option) {
  fprintf(stderr, "kelto3d: %s: %s\n%s", why, option, USAGE);
  return 2;
}

// The value of a folder option, from "--dir=DIR" or the next argument.
static bool TakeValue(const char* name, int argc, char** argv, int* i, const char** value) {
  size_t length = strlen(name);
  if (argv[*i][length] == '=') {
    *value = argv[*i] + length + 1;
  } else if (*i + 1 < argc) {
    *value = argv[++*i];
  } else {
    return false;
  }
  return (*value)[0] != '\0';
}

// Whether arg is the option name, alone or followed by "=value".
static bool IsOption(const char* arg, const char* name, bool takesValue) {
  size_t length = strlen(name);
  if (strncmp(arg, name, length) != 0) return false;
  return arg[length] == '\0' || (takesValue && arg[length] == '=');
}

int ParseCommandLine(int argc, char** argv, CommandLine* options) {
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      fputs(USAGE, stdout);
      return 0;
    }
    if (strcmp(arg, "--version") == 0) {
      printf("kelto3d %s\n", KELTO_VERSION);
      return 0;
    }
    if (strcmp(arg, "--fullscreen") == 0) {
      options->windowMode = 0;
    } else if (strcmp(arg, "--windowed") == 0) {
      options->windowMode = 1;
    } else if (IsOption(arg, "--dir", true)) {
      if (!TakeValue("--dir", argc, argv, &i, &options->runFolder)) return RefuseOption("--dir needs a folder", arg);
    } else if (IsOption(arg, "--data", true)) {
      if (!TakeValue("--data", argc, argv, &i, &options->dataFolder)) return RefuseOption("--data needs a folder", arg);
    } else if (arg[0] == '-') {
      return RefuseOption("unknown option", arg);
    } else {
      return RefuseOption("unexpected argument (the game takes options only)", arg);
    }
  }
  return -1;
}

// Says what stops the start, on standard error and in a box.
static void ShowStartError(const char* format, const char* a, const char* b = "") {
  char message[PATH_MAX + 512];
  snprintf(message, sizeof(message), format, a, b);
  ShowErrorBox(ERROR_TITLE, message);
}

bool CheckDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = "";
  if (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0) return true;
  const char* asked = getenv("SDL_VIDEODRIVER");
  if (asked && strcasecmp(asked, driver) == 0) return true;
  // Without a display no box can be shown: standard error only.
  fprintf(stderr,
          "kelto3d: no display found, so the game did not start.\n"
          "It needs a graphical session: DISPLAY or WAYLAND_DISPLAY is unset or cannot be opened.\n"
          "SDL's %s driver shows nothing; set SDL_VIDEODRIVER=%s to use it on purpose.\n",
          driver, driver);
  return false;
}

// The absolute form of the data folder, fixed before the run folder is entered.
static char DataFolderPath[PATH_MAX];

static bool HasDataFolder(const char* folder) {
  char path[PATH_MAX + 8];
  snprintf(path, sizeof(path), "%s/Data", folder);
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool EnterRunFolder(const CommandLine& options) {
  DataFolderPath[0] = '\0';
  if (options.dataFolder && !realpath(options.dataFolder, DataFolderPath)) {
    ShowStartError("cannot use the data folder %s: %s", options.dataFolder, strerror(errno));
    return false;
  }
  if (options.runFolder && chdir(options.runFolder) != 0) {
    ShowStartError("cannot run in the folder %s: %s", options.runFolder, strerror(errno));
    return false;
  }
  char here[PATH_MAX];
  if (!getcwd(here, sizeof(here))) {
    ShowStartError("cannot read the name of the run folder: %s", strerror(errno));
    return false;
  }
  if (DataFolderPath[0] && strlen(here) + 1 >= sizeof(gamePath)) {
    ShowStartError("the run folder's name is too long to keep apart from the data: %s", here);
    return false;
  }
  const char* data = DataFolderPath[0] ? DataFolderPath : here;
  if (!HasDataFolder(data)) {
    ShowStartError(
        "no Data folder in %s: the game's data is missing, so it did not start.\n"
        "Run it from the folder that holds Data/ (./play bakes one into build/game/),\n"
        "or name that folder with --dir or --data.",
        data);
    return false;
  }
  return true;
}

bool EnterDataFolder(const CommandLine& options) {
  if (!DataFolderPath[0]) return true;
  char here[PATH_MAX];
  if (!getcwd(here, sizeof(here))) return false;
  if (strcmp(here, DataFolderPath) == 0) return true;
  // The run folder's own files are reached through these prefixes once the
  // data folder is the working directory.
  // Its length was checked on entry.
  size_t length = strlen(here);
  memcpy(gamePath, here, length);
  gamePath[length] = '/';
  gamePath[length + 1] = '\0';
  memcpy(modsPath, gamePath, sizeof(modsPath));
  if (chdir(DataFolderPath) != 0) {
    gamePath[0] = modsPath[0] = '\0';
    ShowStartError("cannot read the data folder %s: %s", DataFolderPath, strerror(errno));
    return false;
  }
  return true;
}
