// The triangles of a glTF scene in the game's axes: every mesh of every node
// with the node's transform applied (a skinned mesh, in a model, stays in the
// pose it was bound in), strips and fans turned into lists, the winding turned
// the game's way, and normals taken from the file or made smooth within a
// crease angle when it has none.
#pragma once
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Reader.h"

// One glTF primitive in the game's axes.
struct ScenePrimitive {
  int node;      // the glTF node that shows it
  int material;  // the glTF material, -1 for none
  std::vector<VertexNormal> vertices;
  std::vector<uint32_t> indices;  // three per triangle, wound the game's way
  // Per vertex the skin joint (position in the skin's joint list) that moves it
  // most, or -1; filled only when a skin is asked for.
  std::vector<int> joints;
};

struct SceneOptions {
  float creaseDegrees = 30.0f;  // faces meeting at a smaller angle share a computed normal
  size_t triangleLimit = 0;     // more triangles than this are refused; 0 for no limit
  // For models and animations: skinned meshes stay in their bind pose, and
  // with skin >= 0 every vertex learns the joint of that skin that moves it.
  bool bindPose = false;
  int skin = -1;
};

// Collects every triangle primitive of the scene. False with a one-line reason
// (a malformed accessor, an index past its vertices, too many triangles).
// Notes for the modder (what was skipped) are added to notes.
bool CollectScenePrimitives(const tinygltf::Model& model, const SceneOptions& options,
                            std::vector<ScenePrimitive>* primitives, std::vector<std::string>* notes,
                            std::string* error);

// The first skin the scene's meshes use, or -1.
int FindSceneSkin(const tinygltf::Model& model);
