// The character and zone lists of the title screen. Each line is a run of
// "^"-ended fields and ends with CR LF; texts use only capitals, digits and
// spaces, the glyphs the bitmap font has. Every zone line names its level's
// folder and act.
#include <string>

#include "Bake.h"

namespace {

struct ZoneLine {
  const char* text;
  const char* directory;  // empty on the title and heading lines
  const char* act;
  bool heading;
};

// The title line first (text only), then headings and their zones: more than
// the twelve lines the scrolling window shows, so the list scrolls. The test
// zone's three acts, then each again under what it offers, named with its act
// so that nobody takes a line for a zone of its own. The list is drawn
// right-aligned at x 200 with letters 10 wide: 20 letters at the most.
const ZoneLine ZONES[] = {
    {"SELECT ZONE", "", "", false},
    {"TEST ZONE", "", "", true},
    {"ACT 1 TEST LEVEL", "TestZone", "1", false},
    {"ACT 2 RING TRAIL", "TestZone", "2", false},
    {"ACT 3 STEP TOWER", "TestZone", "3", false},
    {"SPEED", "", "", true},
    {"ACT 1 OPEN RUN", "TestZone", "1", false},
    {"ACT 2 TRAIL RUN", "TestZone", "2", false},
    {"RINGS AND SPRINGS", "", "", true},
    {"ACT 2 SPRINGS", "TestZone", "2", false},
    {"ACT 1 SKY SPRING", "TestZone", "1", false},
    {"CLIMBING", "", "", true},
    {"ACT 3 FLOAT STEPS", "TestZone", "3", false},
    {"ACT 1 MESA RAMPS", "TestZone", "1", false},
    {"ACT 3 SUMMIT", "TestZone", "3", false},
};

const char* const CHARACTERS[] = {"SELECT CHARACTER", "DRAVO"};

}  // namespace

bool BakeMenus(const std::string& out) {
  std::string characters;
  for (const char* text : CHARACTERS) characters += std::string(text) + "^\r\n";
  std::string zones;
  for (size_t i = 0; i < sizeof(ZONES) / sizeof(ZONES[0]); i++) {
    const ZoneLine& zone = ZONES[i];
    zones += std::string(zone.text) + "^";
    // The title line has no row in the level-directory table: text only.
    if (i > 0) zones += std::string(zone.directory) + "^" + zone.act + "^" + (zone.heading ? "1" : "0") + "^";
    zones += "\r\n";
  }
  return WriteBytes(out + "/Data/Title/Characters.mdf", characters.data(), characters.size()) &&
         WriteBytes(out + "/Data/Title/Zones.mdf", zones.data(), zones.size());
}
