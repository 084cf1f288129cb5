// A glTF scene made into one model (.tmf): every mesh merged, in the game's
// axes (Gltf.h). Vertices keep the order the file gives them, mesh by mesh,
// so an animation imported from the same file numbers them alike.
#pragma once
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Reader.h"

struct ModelImportOptions {
  float creaseDegrees = 30.0f;  // for meshes without normals
  size_t triangleLimit = 0;     // scene triangles; 0 for no limit
};

struct ModelImport {
  std::vector<VertexNormal> vertices;
  std::vector<uint16_t> indices;
  std::vector<int> joints;       // per vertex: its skin joint, or -1 (only with a skin)
  std::vector<uint8_t> picture;  // the base-colour picture's file bytes, if any
  bool pictureIsPng = false;
  std::vector<std::string> notes;
};

// Merges the scene's meshes. A skinned mesh stays in its bind pose; with skin
// >= 0 each vertex learns the joint of that skin that moves it most (a mesh
// hanging below a joint's node moves with that joint). False with one line
// saying why (no meshes, more than 65,535 vertices or 21,845 triangles).
bool ConvertGltfModel(const tinygltf::Model& model, const ModelImportOptions& options, int skin, ModelImport* out,
                      std::string* error);
// Writes the model and, when it shows a picture, that picture as a PNG of the
// same name beside it (Dravo.tmf, Dravo.png); pictureWritten says where.
bool WriteModelImport(const ModelImport& model, const std::string& path, std::string* pictureWritten,
                      std::string* error);
