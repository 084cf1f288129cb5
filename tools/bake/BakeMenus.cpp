// The character and zone lists of the title screen. Each line is a run of
// "^"-ended fields and ends with CR LF; texts use only capitals, digits and
// spaces, the glyphs the bitmap font has. Every zone plays the one test
// level, so every zone line names its folder; the acts differ.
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
// the twelve lines the scrolling window shows, so the list scrolls.
const ZoneLine kZones[] = {
    {"SELECT ZONE", "", "", false},
    {"TEST ZONES", "", "", true},
    {"TEST ZONE 1", "TestZone", "1", false},
    {"TEST ZONE 2", "TestZone", "2", false},
    {"TEST ZONE 3", "TestZone", "3", false},
    {"SPEED ZONES", "", "", true},
    {"LONG STRAIGHT", "TestZone", "1", false},
    {"HILL RUN", "TestZone", "2", false},
    {"SLOPE DASH", "TestZone", "3", false},
    {"JUMP ZONES", "", "", true},
    {"PLATFORMS 1", "TestZone", "1", false},
    {"PLATFORMS 2", "TestZone", "2", false},
    {"SPRING JUMP", "TestZone", "3", false},
    {"RING ZONES", "", "", true},
    {"RING TRAIL", "TestZone", "1", false},
    {"RING FIELD", "TestZone", "2", false},
    {"RING HUNT", "TestZone", "3", false},
    {"FREE ZONES", "", "", true},
    {"FREE RUN 1", "TestZone", "1", false},
    {"FREE RUN 2", "TestZone", "2", false},
};

const char* const kCharacters[] = {"SELECT CHARACTER", "DRAVO"};

}  // namespace

bool BakeMenus(const std::string& out) {
  std::string characters;
  for (const char* text : kCharacters) characters += std::string(text) + "^\r\n";
  std::string zones;
  for (size_t i = 0; i < sizeof(kZones) / sizeof(kZones[0]); i++) {
    const ZoneLine& zone = kZones[i];
    zones += std::string(zone.text) + "^";
    // The title line has no row in the level-directory table: text only.
    if (i > 0) zones += std::string(zone.directory) + "^" + zone.act + "^" + (zone.heading ? "1" : "0") + "^";
    zones += "\r\n";
  }
  return WriteBytes(out + "/Data/Title/Characters.mdf", characters.data(), characters.size()) &&
         WriteBytes(out + "/Data/Title/Zones.mdf", zones.data(), zones.size());
}
