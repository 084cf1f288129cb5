// Opening the files the game reads from outside (data files, settings.ini,
// mod.ini, modconfig.ini): only a regular file is read as data.
#pragma once
#include <cstdio>

// What was found at a path the game wants to read.
enum FileState {
  FILE_REGULAR,   // a regular file (a link counts as what it points to), opened
  FILE_MISSING,   // nothing there: the path or a folder on the way does not exist
  FILE_UNUSABLE,  // something is there but cannot be read as data: no permission,
                  // a FIFO, a device, a folder, a socket or a link loop
};

// Opens path for reading ("rb") when it is a regular file; null otherwise,
// with the reason in *state when state is given. It never blocks: the path
// is checked before it is opened, and opened without waiting for a writer, so
// a FIFO or a device put in a file's place reads as unusable at once.
FILE* OpenRegularFile(const char* path, FileState* state = nullptr);
