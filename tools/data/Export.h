// The game's files as glTF 2.0 scenes, in glTF's axes (Gltf.h), so that they
// open in Blender the way the game shows them.
#pragma once
#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameFiles.h"
#include "assets/Reader.h"
#include "assets/Writer.h"

// A model as one mesh, showing the picture (PNG bytes) when one is given.
void ExportModelToGltf(const TMF& model, const std::string& name, const std::vector<uint8_t>& png,
                       tinygltf::Model* out);

// A level as one mesh per cell and layer, the cells of a layer grouped under
// a node of their own. pictures[n] holds the PNG bytes of Lev0(n+1).png, or
// nothing, for texture numbers 0 to 5; each textured layer shows its picture.
void ExportLevelToGltf(const LevelSource& level, const std::string& name, const std::vector<uint8_t> pictures[6],
                       tinygltf::Model* out);

// An animation with the model it poses: a skin with one joint per node, hung
// as the skin list chains them, every vertex bound with weight 1 to the node
// that poses it last, and one glTF animation per animation number, named
// after it ("2_Run"), its speed and loop frame kept in its extras. False with
// a reason when a node lists a vertex the model does not have. Notes tell of
// what the glTF cannot show as the game does.
bool ExportAnimationToGltf(const Animator& animator, const AnimationNames& names, const TMF& model,
                           const std::string& name, const std::vector<uint8_t>& png, tinygltf::Model* out,
                           std::vector<std::string>* notes, std::string* error);
