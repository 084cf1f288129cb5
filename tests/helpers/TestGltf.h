// glTF scenes the tests build themselves with tinygltf, in glTF's own axes
// (right-handed, y up; the game's z is glTF's -z).
#pragma once
#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <vector>

// A triangle of a test scene in world space, glTF axes, wound counter-clockwise.
struct TestGltfTriangle {
  float p[3][3];
};

// A mesh of one primitive; normals may be left out (empty).
int AddTestGltfMesh(tinygltf::Model* model, const std::vector<float>& positions, const std::vector<float>& normals,
                    const std::vector<float>& uvs, const std::vector<uint32_t>& indices, int material);
// A material showing a picture held in the file (mimeType "image/png" or
// "image/jpeg", or anything else), or one named by a file beside it (uri).
int AddTestGltfPictureMaterial(tinygltf::Model* model, const std::string& name, const std::vector<uint8_t>& bytes,
                               const std::string& mimeType);
int AddTestGltfUriMaterial(tinygltf::Model* model, const std::string& name, const std::string& uri);
// A node showing a mesh, with a translation, a rotation (quaternion x, y, z, w) and a scale.
int AddTestGltfNode(tinygltf::Model* model, const std::string& name, int mesh, const std::vector<double>& translation,
                    const std::vector<double>& rotation, const std::vector<double>& scale);
// Writes the model as .glb; false on failure.
bool SaveTestGlb(const tinygltf::Model& model, const std::string& path);

// Pictures for the scenes: a checkerboard of two colours as PNG, one colour as JPEG.
std::vector<uint8_t> MakeCheckerPng(int size, const uint8_t a[3], const uint8_t b[3]);
std::vector<uint8_t> MakeSolidJpeg(int size, const uint8_t colour[3]);

// "TestZone": a bumpy ground about 220 x 190 units under a turned and moved
// node, its triangles crossing the 50-unit cell borders, without normals,
// showing an orange checkerboard PNG held in the file; and a raised box
// platform (top at y 20) under a mirrored node, with normals, showing a green
// JPEG named by the file "stone.jpg" beside the scene. The ground's height
// at the world's origin is 0 and the platform lies north-east of it.
struct TestZoneScene {
  tinygltf::Model model;
  std::vector<TestGltfTriangle> ground;    // world space
  std::vector<TestGltfTriangle> platform;  // world space
  std::vector<uint8_t> stoneJpeg;          // the bytes to write as stone.jpg
};
TestZoneScene MakeTestZoneScene();
// The ground's height at world (x, glTF z).
float GetTestZoneGroundHeight(float x, float z);
extern const uint8_t TEST_ZONE_GROUND_COLOUR[3];    // the checkerboard's lighter square
extern const uint8_t TEST_ZONE_PLATFORM_COLOUR[3];  // the platform's green
// The platform's footprint and top in world glTF axes.
constexpr float TEST_ZONE_PLATFORM_X0 = 30.5f, TEST_ZONE_PLATFORM_X1 = 75.5f;
constexpr float TEST_ZONE_PLATFORM_Z0 = -60.5f, TEST_ZONE_PLATFORM_Z1 = -19.5f;
constexpr float TEST_ZONE_PLATFORM_TOP = 20.0f;

// A small armature in the way Blender exports one: a chain of joints, each
// `spacing` above its parent and turned at rest by `restDegrees` about an
// axis that changes from joint to joint; a mesh of one square per joint
// bound wholly to it (and one vertex bound 0.7 / 0.3 to the first two
// joints); and animations of `keys` keys a second apart turning every joint.
struct SkinnedScenePlan {
  int joints = 3;
  int animations = 1;
  int keys = 3;
  double restDegrees = 20.0;
  double spacing = 2.0;
  std::vector<std::string> names;  // animation names; "Anim<N>" where missing
};
tinygltf::Model MakeSkinnedScene(const SkinnedScenePlan& plan);
// Joint j's rotation relative to its parent (quaternion x, y, z, w): at rest,
// and at key k of animation a (the rest rotation, then a bend of the key's own).
std::vector<double> GetSkinnedSceneRestTurn(const SkinnedScenePlan& plan, int j);
std::vector<double> GetSkinnedSceneKeyTurn(const SkinnedScenePlan& plan, int a, int k, int j);
