// The placements of a level's act as glTF empties: nodes without a mesh named
// "Start", "Ring..." or "Spring..." (in any letter case; Blender's "Ring.001"
// is a ring). Their places are in the game's axes (Gltf.h); the start's yaw is
// its turn about the vertical: an empty that is not turned faces Blender's +Y,
// the game's +z.
#pragma once
#include <tiny_gltf.h>

#include <string>
#include <vector>

#include "world/Zone.h"

// Reads the scene's empties into layout's start and objects (its camera
// stays). found: whether the scene has any placement empty at all. False
// with a reason when the scene's nodes are malformed.
bool CollectLevelPlacements(const tinygltf::Model& model, LevelLayout* layout, bool* found,
                            std::vector<std::string>* notes, std::string* error);
// Adds the layout's start and objects to the scene as empties at its top.
void AddLevelPlacements(const LevelLayout& layout, tinygltf::Model* model);
// The layout file of a level file: the same name ending in .ini instead of
// its extension (Act1.lmf gives Act1.ini).
std::string GetLayoutPathOf(const std::string& levelPath);
