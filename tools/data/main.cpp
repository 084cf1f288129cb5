// kelto-data: content tools for modders. A small table of subcommands, each
// in a file of its own; this file only picks one and prints the overview.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* help;  // one line for the overview
};

const Command COMMANDS[] = {
    {"check", RunCheck, "check PATH...   whether the game would load the data files under PATH, and why not"},
    {"export", RunExport, "export FILE OUT.glb   a game file (.tmf, .lmf, .ani) as glTF 2.0 for Blender"},
    {"import", RunImport, "import level|model|animation IN OUT   a level, model or animation from glTF 2.0"},
};

void PrintOverview(FILE* out) {
  std::fprintf(out, "usage: kelto-data COMMAND [ARGUMENTS]\n\ncommands:\n");
  for (const Command& command : COMMANDS) std::fprintf(out, "  %s\n", command.help);
  std::fprintf(out, "\n'kelto-data COMMAND --help' tells more about one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintOverview(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    PrintOverview(stdout);
    return 0;
  }
  for (const Command& command : COMMANDS) {
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "kelto-data: '%s' is not a command\n\n", argv[1]);
  PrintOverview(stderr);
  return 2;
}
