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
// zone's three acts, each listed under what it offers.
const ZoneLine ZONES[] = {
    {"SELECT ZONE", "", "", false},
    {"TEST ZONE", "", "", true},
    {"ACT 1 TEST LEVEL", "TestZone", "1", false},
    {"ACT 2 RING TRAIL", "TestZone", "2", false},
    {"ACT 3 STEP TOWER", "TestZone", "3", false},
    {"SPEED", "", "", true},
    {"OPEN LEVEL RUN", "TestZone", "1", false},
    {"RING TRAIL RUN", "TestZone", "2", false},
    {"RINGS AND SPRINGS", "", "", true},
    {"SPRING COURSE", "TestZone", "2", false},
    {"SKY DECK SPRING", "TestZone", "1", false},
    {"CLIMBING", "", "", true},
    {"FLOATING STEPS", "TestZone", "3", false},
    {"MESA AND RAMPS", "TestZone", "1", false},
    {"SUMMIT SPRING", "TestZone", "3", false},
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
