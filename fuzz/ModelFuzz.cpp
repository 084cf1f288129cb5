// libFuzzer target: the .tmf model reader must refuse or accept any bytes
// without reading or writing out of bounds, and free what it accepts.
#include <cstddef>
#include <cstdint>

#include "assets/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMF target = {};
  ReadModel(&target, data, size);
  ReleaseModel(&target);
  return 0;
}
