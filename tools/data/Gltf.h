// glTF 2.0 files for kelto-data: reading and writing them through tinygltf,
// bounds-checked reads of their accessors, and the one axis conversion
// between glTF and the game.
//
// Axes. glTF is right-handed with y up, and the game is left-handed with y
// up; both keep x as it is. Blender's own z-up axes are turned into glTF's by
// its exporter (Blender x, y, z = glTF x, -z, y), so, seen from above, Blender's
// x runs east and its y north, exactly as the game's x and z do:
//   game (x, y, z) = glTF (x, y, -z) = Blender (x, z, y).
// Mirroring one axis turns a right-handed frame into a left-handed one without
// mirroring the picture. It does reverse the turn of every triangle: glTF faces
// wind counter-clockwise, the game's clockwise, so each triangle's second and
// third corners swap places on the way in and out. Normals follow the
// positions; texture coordinates are the same in both (v = 0 is the top row).
#pragma once
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Reader.h"

// ---- Files ----------------------------------------------------------------------

// Reads a .glb or .gltf file (told apart by its first bytes), with the files it
// names beside it. Pictures are kept as their file bytes (Image::as_is), not
// decoded. False with a one-line reason for the modder.
bool LoadGltfFile(const std::string& path, tinygltf::Model* model, std::string* error);
// The same from bytes in memory; files it names are never opened.
bool LoadGltfMemory(const uint8_t* data, size_t size, tinygltf::Model* model, std::string* error);
// Writes the model as .glb, or as .gltf text with its buffers inside when the
// path ends in .gltf.
bool SaveGltfFile(const tinygltf::Model& model, const std::string& path, std::string* error);

// ---- Axes ---------------------------------------------------------------------

// The same point or direction in the other frame (the conversion is its own inverse).
inline void ConvertAxes(float* xyz) { xyz[2] = -xyz[2]; }

// ---- Reading accessors -------------------------------------------------------------

// Reads an accessor as floats, `components` per element (it must have that
// many), turning normalised integers into 0..1 or -1..1. False with a reason
// when the accessor or its buffer view is malformed or out of bounds.
bool ReadAccessorFloats(const tinygltf::Model& model, int accessor, int components, std::vector<float>* out,
                        std::string* error);
// Reads an accessor of unsigned integers (8, 16 or 32 bits), `components` per element.
bool ReadAccessorIndices(const tinygltf::Model& model, int accessor, int components, std::vector<uint32_t>* out,
                         std::string* error);
// A picture's file bytes: read with the file, or held in a buffer view that
// lies inside its buffer. False (and empty) when there are none.
bool GetGltfPictureBytes(const tinygltf::Model& model, int image, std::vector<uint8_t>* bytes);
// Elements of the accessor, or -1 when the index is out of range.
int GetAccessorCount(const tinygltf::Model& model, int accessor);

// ---- Scenes ----------------------------------------------------------------------------

// A column-major 4 x 4 matrix, as glTF stores them.
struct GltfMatrix {
  double m[16];
};
GltfMatrix IdentityGltfMatrix();
GltfMatrix MultiplyGltfMatrix(const GltfMatrix& a, const GltfMatrix& b);  // a applied after b
// The node's own transform, from its matrix or its translation, rotation and scale.
GltfMatrix GetNodeMatrix(const tinygltf::Node& node);
GltfMatrix ComposeGltfMatrix(const double translation[3], const double rotation[4], const double scale[3]);
bool InvertGltfMatrix(const GltfMatrix& in, GltfMatrix* out);
void TransformGltfPoint(const GltfMatrix& m, const float in[3], float out[3]);

// Every node's parent (-1 for roots); false when a node has two parents, is its
// own ancestor or names a node that does not exist.
bool FindNodeParents(const tinygltf::Model& model, std::vector<int>* parents, std::string* error);
// The nodes at the top of the scene the file shows (its default scene, else its
// first, else every node without a parent).
std::vector<int> GetSceneRoots(const tinygltf::Model& model);
// A name to show the modder: the object's own name, or its kind and number.
std::string DescribeGltfObject(const char* kind, int index, const std::string& name);

// ---- Writing --------------------------------------------------------------------------

// Appends bytes to buffer 0 (created when missing) as a new buffer view,
// aligned to 4 bytes; returns the view's index.
int AddGltfBufferView(tinygltf::Model* model, const void* data, size_t bytes, int target);
// Adds an accessor over a new buffer view holding count elements.
int AddGltfAccessor(tinygltf::Model* model, const void* data, size_t count, int componentType, int type, int target);
// As AddGltfAccessor for float vec3 positions, with the min and max glTF requires.
int AddGltfPositions(tinygltf::Model* model, const std::vector<float>& xyz);
