// kelto-bake OUT: writes the game's default data set into OUT/Data.
#include <cstdio>
#include <cstring>
#include "Bake.h"

static const char USAGE[] =
    "usage: kelto-bake [--help] [--] OUT\n"
    "Writes the game's default data set into OUT/Data, the same bytes on every run.\n"
    "  --help   print this help and exit\n"
    "  --       ends the options, for an OUT that starts with '-'\n";

// The one folder named, or an exit status: 0 after --help, 2 for anything
// else than exactly one folder. An option is never taken for a folder.
static int ReadArguments(int argc, char** argv, const char** out) {
  *out = nullptr;
  // Cleared by "--", so that "-- -x" bakes into a folder named "-x".
  bool options = true;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (options && strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
      fputs(USAGE, stdout);
      return 0;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" does not get here; it counts as the folder.
      fprintf(stderr, "kelto-bake: unknown option: %s\n%s", arg, USAGE);
      return 2;
    } else if (*out) {
      fprintf(stderr, "kelto-bake: one folder only, but got %s and %s\n%s", *out, arg, USAGE);
      return 2;
    } else {
      *out = arg;
    }
  }
  // An empty OUT is refused like a missing one, since the steps need a name to build their paths
  // on.
  if (!*out || !**out) {
    fprintf(stderr, "kelto-bake: no folder to bake into\n%s", USAGE);
    return 2;
  }
  // No exit status is negative, so main takes -1 as leave to go on.
  return -1;
}

int main(int argc, char** argv) {
  const char* folder;
  int status = ReadArguments(argc, argv, &folder);
  // Also ends the run for "OUT --help", before anything is baked.
  if (status >= 0) return status;
  std::string out = folder;
  struct Step {
    const char* name;
    bool (*run)(const std::string&);
  } steps[] = {
      {"level", BakeLevel}, {"objects", BakeObjects}, {"character", BakeCharacter},
      {"title", BakeTitle}, {"menus", BakeMenus},     {"icon", BakeIcon},
  };
  // The steps run in table order and the first failure ends the run with status 1. What earlier
  // steps wrote stays where it is.
  for (const Step& step : steps) {
    printf("baking %s\n", step.name);
    if (!step.run(out)) {
      fprintf(stderr, "kelto-bake: the %s step failed to write into %s\n", step.name, out.c_str());
      return 1;
    }
  }
  return 0;
}
