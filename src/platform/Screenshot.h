// F12: the picture of the frame about to be presented, saved as a PNG in
// screenshots/ in the run folder, named by the date and time.
#pragma once
#include <cstddef>
#include <cstdio>
#include <ctime>

extern bool ScreenshotRequested;  // set by F12, cleared once the picture is saved

void RequestScreenshot();
// Saves the back buffer, the whole drawable, as the next free screenshot
// name. Called by FlipScreen just before the swap. False when nothing could
// be written; a failed picture leaves no file behind.
bool SaveScreenshot();
// Creates folder/<date>_<time>.png for the moment when, or, when that exists,
// the same name with -2, -3, ... before ".png", without ever replacing a
// file; the open file is returned with its name in path. Null when no name
// could be taken.
FILE* CreateScreenshotFile(const char* folder, time_t when, char* path, size_t size);
