// The subcommands of kelto-data. Each takes the arguments after its own name
// (argv[0] is the subcommand's name) and returns the tool's exit status.
#pragma once

// kelto-data check PATH...: whether the game would load every data file under
// PATH as meant, and if not, why.
int RunCheck(int argc, char** argv);
