// The subcommands of kelto-data. Each takes the arguments from its own name
// on (argv[0] is the subcommand) and returns the exit status: 0 done, 1 the
// input was refused (one line on stderr says why), 2 a usage error.
#pragma once

int RunExport(int argc, char** argv);
int RunImport(int argc, char** argv);
