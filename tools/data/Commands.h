// The subcommands of kelto-data. Each takes the arguments from its own name
// on (argv[0] is the subcommand) and returns the exit status: 0 done, 1 the
// input was refused or a fault was found (stderr or the report says why),
// 2 a usage error.
#pragma once

// kelto-data check PATH...: whether the game would load every data file under
// PATH as meant, and if not, why.
int RunCheck(int argc, char** argv);
// kelto-data export FILE OUT.glb: a game file as glTF 2.0.
int RunExport(int argc, char** argv);
// kelto-data import level|model|animation IN OUT: a game file from glTF 2.0.
int RunImport(int argc, char** argv);
