// libFuzzer target: an act's layout file, whatever its bytes, gives a layout
// within its limits that lays out into the start slots only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ScratchFolder.h"
#include "world/Object.h"
#include "world/Zone.h"

static LevelLayout layout;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder("Data/Levels/Z");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteScratchFile("Data/Levels/Z/Act1.ini", data, size)) return 0;
  LoadLevelLayout(&layout, "Z", "1");
  if (layout.objectCount < 0 || layout.objectCount > LAYOUT_OBJECT_LIMIT) std::abort();
  for (int i = 0; i < layout.objectCount; i++) {
    const LayoutObject& o = layout.objects[i];
    if (o.kind != OBJECT_RING && o.kind != OBJECT_SPRING) std::abort();
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) std::abort();
  }
  if (!std::isfinite(layout.startX) || !std::isfinite(layout.startYaw) || !std::isfinite(layout.cameraZ)) std::abort();
  LayOutLevel(&layout);
  if (LevelObjects[LAYOUT_SLOT_END].inUse != 0) std::abort();
  return 0;
}
