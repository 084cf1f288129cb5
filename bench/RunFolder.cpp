/*
 * Finds the running executable's folder through /proc and moves the whole process into its game
 * subfolder, checking that the level is readable.
 */
#include "RunFolder.h"

#include <unistd.h>
#include <climits>
#include <string>

bool EnterRunFolder() {
  char exe[PATH_MAX];
  // readlink adds no terminator, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = 0;
  std::string folder(exe);
  folder = folder.substr(0, folder.rfind('/')) + "/game";
  return chdir(folder.c_str()) == 0 && access("Data/Levels/TestZone/Act1.lmf", R_OK) == 0;
}
