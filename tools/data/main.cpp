// kelto-data: content tools for modders. A table of subcommands; each lives
// in its own file and parses its own options.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* help;
};

const Command kCommands[] = {
    {"export", RunExport, "write a game file (.tmf, .lmf, .ani) as glTF 2.0 for Blender"},
    {"import", RunImport, "make a level, model or animation from a glTF 2.0 file"},
};

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: kelto-data COMMAND [ARGUMENTS]   (kelto-data COMMAND --help for its own)\n\ncommands:\n");
  for (const Command& command : kCommands) std::fprintf(out, "  %-8s %s\n", command.name, command.help);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "kelto-data: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
