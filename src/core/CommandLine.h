// The game's command line and the start-up checks it leads to: which folder
// the game runs in, where its data is, and whether there is a display.
#pragma once

struct CommandLine {
  const char* runFolder = nullptr;   // --dir: settings.ini, mods/, screenshots/; null: here
  const char* dataFolder = nullptr;  // --data: the folder holding Data/; null: the run folder
  int windowMode = -1;               // --windowed 1, --fullscreen 0, -1: as the settings say
};

// Reads the options into *options. Returns -1 when the game is to start;
// otherwise the exit status, after printing the help or version (0) or a
// complaint and the usage (2).
int ParseCommandLine(int argc, char** argv, CommandLine* options);
// The usage text, as --help prints it. No caller in the game; for the tests.
const char* GetUsageText();

// The video driver SDL picked is a real display: the off-screen and dummy
// drivers only count when SDL_VIDEODRIVER asks for them. Otherwise says so
// on standard error (there is nowhere to show a box) and returns false.
bool CheckDisplay();
// Makes the run folder the working directory and checks that the data
// folder holds Data/; says what is wrong (standard error and an error box)
// and returns false when either fails. Writes nothing. Needs no SDL.
bool EnterRunFolder(const CommandLine& options);
// After settings.ini has been read: with a data folder of its own, the game
// reads its data there and keeps settings.ini, mods/ and screenshots/ in the
// run folder (through gamePath and modsPath).
bool EnterDataFolder(const CommandLine& options);
