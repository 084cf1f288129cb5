// kelto-bake OUT: writes the game's default data set into OUT/Data.
#include <cstdio>
#include "Bake.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kelto-bake OUT\n");
    return 2;
  }
  std::string out = argv[1];
  struct Step {
    const char* name;
    bool (*run)(const std::string&);
  } steps[] = {
      {"level", BakeLevel},         {"objects", BakeObjects}, {"character", BakeCharacter},
      {"title", BakeTitle},         {"menus", BakeMenus},
  };
  for (const Step& step : steps) {
    printf("baking %s\n", step.name);
    if (!step.run(out)) {
      fprintf(stderr, "kelto-bake: the %s step failed to write into %s\n", step.name, out.c_str());
      return 1;
    }
  }
  return 0;
}
