// libFuzzer target: the INI reader (settings.ini, mod.ini, modconfig.ini) must
// take any bytes without reading or writing out of bounds. It only reads from
// a path, so each input is written to settings.ini in a scratch folder; every
// entry read is then looked up by every getter, and the start-up settings
// reader turns the same file into the game's settings.
#include <cstddef>
#include <cstdint>

#include "ScratchFolder.h"
#include "config/Ini.h"
#include "config/Userdata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteScratchFile("settings.ini", data, size)) return 0;
  IniParser ini("settings.ini");
  for (const IniParser::ConfigItem& item : ini.items) {
    char text[INI_VALUE_MAX + 1];
    int number = 0;
    float real = 0.0f;
    bool flag = false;
    ini.GetString(item.section, item.key, text);
    ini.GetInteger(item.section, item.key, &number);
    ini.GetFloat(item.section, item.key, &real);
    ini.GetBool(item.section, item.key, &flag);
  }
  InitUserdata();
  return 0;
}
