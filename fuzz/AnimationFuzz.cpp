// libFuzzer target: the .ani animation reader must refuse or accept any bytes
// without reading or writing out of bounds, and free what it accepts.
#include <cstddef>
#include <cstdint>

#include "assets/Reader.h"

// Too large for the stack of every input; libFuzzer runs inputs in one process.
static Animator target;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAnimation(&target, data, size);
  ReleaseAnimation(&target);
  return 0;
}
