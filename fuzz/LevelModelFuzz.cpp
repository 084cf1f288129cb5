// libFuzzer target: the .lmf level reader must refuse or accept any bytes
// without reading or writing out of bounds, and free what it accepts.
#include <cstddef>
#include <cstdint>

#include "assets/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LMF target = {};
  ReadLevelModel(&target, data, size);
  ReleaseLevelModel(&target);
  return 0;
}
