// libFuzzer target: the title screen's menu files must give a usable menu and
// level-directory table for any bytes. The loaders read fixed paths through
// LoadFile, so each input is written as both Data/Title/Characters.mdf and
// Data/Title/Zones.mdf in a scratch folder, and both menus are loaded from it.
#include <cstddef>
#include <cstdint>

#include "ScratchFolder.h"
#include "frontend/TitleScreen.h"

static TextMenu menu;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder("Data/Title");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteScratchFile("Data/Title/Characters.mdf", data, size) ||
      !WriteScratchFile("Data/Title/Zones.mdf", data, size))
    return 0;
  LoadCharacterMenu(&menu);
  ReleaseTextMenu(&menu);
  LoadZoneMenu(&menu);
  ReleaseTextMenu(&menu);
  return 0;
}
