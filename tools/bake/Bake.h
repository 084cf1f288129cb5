// The bake tool: writes the default data set under OUT/Data from code.
// Every output is deterministic: the same bytes on every run.
#pragma once
#include <cstdint>
#include <string>

// Creates every missing folder of path (not the last component when it names a file).
bool MakeParentDirs(const std::string& path);
// Writes width x height RGBA pixels (rows top first) as a PNG.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);
// Writes bytes as they are.
bool WriteBytes(const std::string& path, const void* data, size_t size);

// Each writes its share of OUT/Data and returns false on the first failure.
bool BakeLevel(const std::string& out);      // level model, its textures, sky
bool BakeObjects(const std::string& out);    // ring, spring, sparkle, shadow
bool BakeCharacter(const std::string& out);  // player model, ball, animation, skin
bool BakeTitle(const std::string& out);      // logo model and texture, bitmap font
bool BakeMenus(const std::string& out);      // character and zone menu files
bool BakeIcon(const std::string& out);       // the game's icon
