// A glTF scene made into a level (.lmf) with its textures (Lev01.png to
// Lev06.png beside it).
//
// Every mesh of the scene is taken with its node's transform, in the game's
// axes (Gltf.h), and cut at the cell borders (LevelCut.h). Each base-colour
// picture becomes one textured layer, numbered 0 to 5 and written as
// Lev01.png to Lev06.png; a picture named LevNN (its name or its file name)
// keeps that number when it is free. Materials without a picture become
// untextured layers, numbered 6 to 9. The grid's origin is the bounds' low
// corner rounded down to a multiple of 50 on x and z, unless one is given.
#pragma once
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Writer.h"

struct LevelImportOptions {
  bool hasOrigin = false;  // use originX and originZ instead of the bounds
  float originX = 0.0f;
  float originZ = 0.0f;
  float creaseDegrees = 30.0f;  // for meshes without normals
  size_t triangleLimit = 0;     // triangles, in the scene and after cutting; 0 for no limit
};

// A level texture as it will be written: the picture's own bytes.
struct LevelPicture {
  int number;                  // 0 to 5: written as Lev01.png to Lev06.png
  std::string name;            // the picture's name in the file, for messages
  std::vector<uint8_t> bytes;  // PNG or JPEG file bytes
  bool isPng;
};

struct LevelImport {
  LevelSource level;
  std::vector<LevelPicture> pictures;
  size_t sceneTriangles = 0;  // in the glTF scene
  size_t levelTriangles = 0;  // in the level, after cutting
  std::vector<std::string> notes;
};

// False with one line saying why (no meshes, a picture neither PNG nor JPEG,
// too many textures, a cell over the block limits, a grid over the cell limit).
bool ConvertGltfLevel(const tinygltf::Model& model, const LevelImportOptions& options, LevelImport* out,
                      std::string* error);
// Writes the level to path and each picture as LevNN.png in the same folder
// (a JPEG is converted to PNG).
bool WriteLevelImport(const LevelImport& level, const std::string& path, std::string* error);

// ---- Shared with the model import -------------------------------------------------

// The picture a material shows as its base colour: its image index, -1 for
// none. False with a reason when the material names a texture that is not
// there, or a picture that is neither PNG nor JPEG or cannot be read.
bool FindMaterialPicture(const tinygltf::Model& model, int material, int* image, std::string* error);
// A name for the picture in messages: its name, its file name, or its number.
std::string DescribePicture(const tinygltf::Model& model, int image);
// Writes picture bytes as a PNG file, converting a JPEG.
bool WritePictureAsPng(const std::vector<uint8_t>& bytes, bool isPng, const std::string& path, std::string* error);
// The folder part of a path, with its final '/', or "" for a bare file name.
std::string GetFolderOf(const std::string& path);
