/*
 * Builds tinygltf models in memory: a textured zone of ground and platform, and a chain of
 * skinned, animated joints. Small functions each append one part to the model and return its
 * index, and the scene builders use these indices to link meshes, materials and nodes. The zone
 * keeps its triangles twice, in the local space of turned or mirrored nodes and in world space, so
 * a reader's result can be compared with the second set. The joint rotations come from functions
 * that depend only on the plan and the indices, so expected poses can be computed by the same
 * calls.
 */
#include "TestGltf.h"

// The JPEG writer comes from Debian's shared stb: its bit packer shifts
// negative numbers, which the sanitizer build would stop at in a copy of ours.
#include <stb_image_write.h>

#include <cmath>

#include "DataFolder.h"
#include "Gltf.h"

const uint8_t TEST_ZONE_GROUND_COLOUR[3] = {230, 120, 40};
const uint8_t TEST_ZONE_PLATFORM_COLOUR[3] = {40, 190, 70};

namespace {

const uint8_t GROUND_DARK[3] = {150, 70, 20};

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TestGltfTriangle MakeTriangle(Vec a, Vec b, Vec c) {
  TestGltfTriangle t;
  Vec p[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) t.p[k][0] = float(p[k].x), t.p[k][1] = float(p[k].y), t.p[k][2] = float(p[k].z);
  return t;
}

// stb hands over the encoded picture in pieces; context is the vector that collects them, so each
// call must append and never overwrite.
void AppendJpegByte(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The ground: world samples every 11 units along x and 9.5 along z, split
// into triangles counter-clockwise from above, stored in the local space of
// a node turned a quarter about y and moved by (4, 0, 6).
void AddGround(TestZoneScene* scene, int material) {
  // Gives 21 x 21 vertices and 800 triangles over x -110 to 110 and z -95 to 95. The steps do not
  // divide 50, so for example the quads from x 44 to 55 straddle x = 50.
  const int QUADS_X = 20, QUADS_Z = 20;
  const double X0 = -110, STEP_X = 11, Z0 = -95, STEP_Z = 9.5;
  const double tx = 4, tz = 6;
  std::vector<float> positions, uvs;
  for (int j = 0; j <= QUADS_Z; ++j) {
    for (int i = 0; i <= QUADS_X; ++i) {
      double wx = X0 + STEP_X * i, wz = Z0 + STEP_Z * j;
      double wy = GetTestZoneGroundHeight(float(wx), float(wz));
      // Turned a quarter about y: local (x, z) = (-(wz - tz), wx - tx).
      positions.insert(positions.end(), {float(-(wz - tz)), float(wy), float(wx - tx)});
      // One picture spans 10 units, so the coordinates run far outside 0 to 1 and rely on the
      // repeat wrapping that glTF uses when a texture names no sampler.
      uvs.insert(uvs.end(), {float(wx / 10), float(wz / 10)});
    }
  }
  std::vector<uint32_t> indices;
  // Vertices lie row by row, 21 to a row, so at(2, 1) is 23.
  auto at = [&](int i, int j) { return uint32_t(j * (QUADS_X + 1) + i); };
  // Undoes the local storage the way the node will: the world's origin is stored as (6, 0, -4) and
  // comes back as (-4 + 4, 0, -6 + 6). Starting from the stored floats gives the expected
  // triangles the same rounding as the mesh.
  auto world = [&](uint32_t v) {
    double lx = positions[v * 3], ly = positions[v * 3 + 1], lz = positions[v * 3 + 2];
    return Vec{lz + tx, ly, -lx + tz};
  };
  for (int j = 0; j < QUADS_Z; ++j) {
    for (int i = 0; i < QUADS_X; ++i) {
      uint32_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
      uint32_t triangles[2][3] = {{a, c, d}, {a, d, b}};
      for (auto& t : triangles) {
        indices.insert(indices.end(), {t[0], t[1], t[2]});
        scene->ground.push_back(MakeTriangle(world(t[0]), world(t[1]), world(t[2])));
      }
    }
  }
  int mesh = AddTestGltfMesh(&scene->model, positions, {}, uvs, indices, material);
  // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5). This
  // must stay the inverse of the local formula above, or the mesh and scene->ground part ways.
  double s = std::sqrt(0.5);
  int node = AddTestGltfNode(&scene->model, "Ground", mesh, {tx, 0, tz}, {0, s, 0, s}, {});
  scene->model.scenes[0].nodes.push_back(node);
}

// The platform: a closed box whose faces wind counter-clockwise seen from
// outside, stored under a node mirrored along x (so its local triangles wind
// the other way, as glTF asks of a mirrored node) and moved by 53 along x.
void AddPlatform(TestZoneScene* scene, int material) {
  const double x0 = TEST_ZONE_PLATFORM_X0, x1 = TEST_ZONE_PLATFORM_X1, z0 = TEST_ZONE_PLATFORM_Z0,
               z1 = TEST_ZONE_PLATFORM_Z1, y1 = TEST_ZONE_PLATFORM_TOP, y0 = y1 - 6;
  // 53 is the middle of the platform's x range, so local x runs from -22.5 to 22.5 and mirroring
  // leaves the outline unchanged. A reader that ignores the mirror is caught by winding, normals
  // and texture coordinates, not by the box's extent.
  const double tx = 53;
  Vec corner[8];
  // The bits of k choose the sides: 1 for x, 2 for y, 4 for z. Corner 5 is (x1, y0, z1).
  for (int k = 0; k < 8; ++k) corner[k] = {k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? z1 : z0};
  // Each face lists its corners in order around the edge, but in either direction; the loop
  // settles the winding.
  const int faces[6][4] = {{2, 3, 7, 6}, {0, 1, 5, 4}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  const Vec normals[6] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  std::vector<float> positions, localNormals, uvs;
  std::vector<uint32_t> indices;
  for (int f = 0; f < 6; ++f) {
    Vec q[4];
    for (int k = 0; k < 4; ++k) q[k] = corner[faces[f][k]];
    // Swapping the second and fourth corner reverses the ring. The top face starts as 2, 3, 7, 6,
    // whose cross product points down, and becomes 2, 6, 7, 3.
    if (Dot(Cross(Sub(q[1], q[0]), Sub(q[2], q[0])), normals[f]) < 0) std::swap(q[1], q[3]);
    // Every face gets four vertices of its own, because a shared corner could hold only one
    // normal.
    uint32_t base = uint32_t(positions.size() / 3);
    for (int k = 0; k < 4; ++k) {
      positions.insert(positions.end(), {float(-(q[k].x - tx)), float(q[k].y), float(q[k].z)});
      // The normal's x is negated like the position's, so that the node's mirroring turns it
      // outward again.
      localNormals.insert(localNormals.end(), {float(-normals[f].x), float(normals[f].y), float(normals[f].z)});
      uvs.insert(uvs.end(), {float((q[k].x + q[k].z) / 10), float(-q[k].y / 10)});
    }
    // Counter-clockwise in the world is clockwise in the mirrored node's space.
    indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    // The expected triangles keep the world winding, unlike the indices above.
    scene->platform.push_back(MakeTriangle(q[0], q[1], q[2]));
    scene->platform.push_back(MakeTriangle(q[0], q[2], q[3]));
  }
  int mesh = AddTestGltfMesh(&scene->model, positions, localNormals, uvs, indices, material);
  int node = AddTestGltfNode(&scene->model, "Platform", mesh, {tx, 0, 0}, {}, {-1, 1, 1});
  scene->model.scenes[0].nodes.push_back(node);
}

}  // namespace

// The vertex count comes from positions alone, so normals, when given, must hold three floats for
// each vertex and uvs two. A material of -1 means none.
int AddTestGltfMesh(tinygltf::Model* model, const std::vector<float>& positions, const std::vector<float>& normals,
                    const std::vector<float>& uvs, const std::vector<uint32_t>& indices, int material) {
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.material = material;
  primitive.attributes["POSITION"] = AddGltfPositions(model, positions);
  size_t count = positions.size() / 3;
  // An empty list leaves the attribute out of the primitive altogether, which is how a mesh
  // without normals is made.
  if (!normals.empty())
    primitive.attributes["NORMAL"] = AddGltfAccessor(model, normals.data(), count, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                     TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  if (!uvs.empty())
    primitive.attributes["TEXCOORD_0"] = AddGltfAccessor(model, uvs.data(), count, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                         TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.indices = AddGltfAccessor(model, indices.data(), indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                      TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(primitive);
  model->meshes.push_back(mesh);
  return int(model->meshes.size() - 1);
}

// Links material to texture to image by index. Each call adds a new image and texture, even for a
// picture used before.
static int AddTestGltfMaterialFor(tinygltf::Model* model, const std::string& name, const tinygltf::Image& image) {
  model->images.push_back(image);
  tinygltf::Texture texture;
  texture.source = int(model->images.size() - 1);
  model->textures.push_back(texture);
  tinygltf::Material material;
  material.name = name;
  material.pbrMetallicRoughness.baseColorTexture.index = int(model->textures.size() - 1);
  model->materials.push_back(material);
  return int(model->materials.size() - 1);
}

int AddTestGltfPictureMaterial(tinygltf::Model* model, const std::string& name, const std::vector<uint8_t>& bytes,
                               const std::string& mimeType) {
  tinygltf::Image image;
  image.name = name;
  image.mimeType = mimeType;
  image.bufferView = AddGltfBufferView(model, bytes.data(), bytes.size(), 0);
  return AddTestGltfMaterialFor(model, name, image);
}

// Stores only the name; the caller must write the picture beside the saved scene.
int AddTestGltfUriMaterial(tinygltf::Model* model, const std::string& name, const std::string& uri) {
  tinygltf::Image image;
  image.uri = uri;
  return AddTestGltfMaterialFor(model, name, image);
}

// The new node hangs nowhere yet: the caller must add its index to a scene or to a parent's
// children. An empty vector leaves that part of the transform at its default, and mesh -1 makes a
// node without a mesh.
int AddTestGltfNode(tinygltf::Model* model, const std::string& name, int mesh, const std::vector<double>& translation,
                    const std::vector<double>& rotation, const std::vector<double>& scale) {
  tinygltf::Node node;
  node.name = name;
  node.mesh = mesh;
  node.translation = translation;
  node.rotation = rotation;
  node.scale = scale;
  model->nodes.push_back(node);
  return int(model->nodes.size() - 1);
}

bool SaveTestGlb(const tinygltf::Model& model, const std::string& path) {
  std::string error;
  return SaveGltfFile(model, path, &error);
}

std::vector<uint8_t> MakeCheckerPng(int size, const uint8_t a[3], const uint8_t b[3]) {
  std::vector<uint8_t> rgb(size_t(size) * size * 3);
  // Squares are 8 pixels wide: pixel (0, 0) has sum 0 and takes a, pixel (8, 0) has sum 1 and
  // takes b. A size of 64 gives 8 x 8 squares.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < 3; ++c) rgb[(size_t(y) * size + x) * 3 + c] = ((x / 8 + y / 8) % 2 ? b : a)[c];
  return EncodeTestPng(size, size, 3, rgb.data());
}

std::vector<uint8_t> MakeSolidJpeg(int size, const uint8_t colour[3]) {
  std::vector<uint8_t> rgb(size_t(size) * size * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = colour[i % 3];
  std::vector<uint8_t> jpeg;
  // JPEG is lossy even at quality 95, so decoded pixels may differ slightly from colour.
  stbi_write_jpg_to_func(AppendJpegByte, &jpeg, size, size, 3, rgb.data(), 95);
  return jpeg;
}

// The waves add up to at most 5 either way, which keeps the ground well below the platform's
// underside at y 14.
float GetTestZoneGroundHeight(float x, float z) {
  return float(3.0 * std::sin(x / 17.0) * std::sin(z / 23.0) + 2.0 * std::sin((x + z) / 31.0));
}

TestZoneScene MakeTestZoneScene() {
  TestZoneScene scene;
  scene.model.asset.version = "2.0";
  // The scene must exist before AddGround and AddPlatform, which push their nodes into scenes[0].
  scene.model.scenes.emplace_back();
  scene.model.defaultScene = 0;
  int ground = AddTestGltfPictureMaterial(&scene.model, "Checker",
                                          MakeCheckerPng(64, TEST_ZONE_GROUND_COLOUR, GROUND_DARK), "image/png");
  int stone = AddTestGltfUriMaterial(&scene.model, "Stone", "stone.jpg");
  scene.stoneJpeg = MakeSolidJpeg(64, TEST_ZONE_PLATFORM_COLOUR);
  AddGround(&scene, ground);
  AddPlatform(&scene, stone);
  return scene;
}

namespace {

// Builds a quaternion x, y, z, w from half the angle, hence 360 and not 180: 90 degrees about y
// gives about (0, 0.707, 0, 0.707). The axis may have any length but zero.
std::vector<double> AxisAngle(double x, double y, double z, double degrees) {
  double length = std::sqrt(x * x + y * y + z * z), half = degrees * 3.14159265358979 / 360.0;
  return {x / length * std::sin(half), y / length * std::sin(half), z / length * std::sin(half), std::cos(half)};
}

// The product a * b turns by b first and then by a, so the order of the arguments matters.
std::vector<double> MultiplyQuaternions(const std::vector<double>& a, const std::vector<double>& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

}  // namespace

std::vector<double> GetSkinnedSceneRestTurn(const SkinnedScenePlan& plan, int j) {
  // Each joint rests turned about an axis of its own.
  const double axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0.3, 1, 0.2}};
  // Axes repeat every three joints while the sign alternates, so joints 0 and 3 both turn about z,
  // but by +20 and -20 degrees in the default plan.
  const double* axis = axes[j % 3];
  return AxisAngle(axis[0], axis[1], axis[2], plan.restDegrees * (j % 2 ? -1 : 1));
}

std::vector<double> GetSkinnedSceneKeyTurn(const SkinnedScenePlan& plan, int a, int k, int j) {
  // A different bend for every animation, key and joint, about a tilted axis.
  double degrees = 15.0 * k + 7.0 * a - 11.0 * j + 5.0;
  // With the rest turn on the left, the bend acts in the joint's own rested axes. The bend axis
  // has an x of at least 1, so its length is never zero.
  return MultiplyQuaternions(GetSkinnedSceneRestTurn(plan, j),
                             AxisAngle(1.0 + 0.2 * j, 0.5 - 0.1 * a, 0.3 * k - 0.2, degrees));
}

tinygltf::Model MakeSkinnedScene(const SkinnedScenePlan& plan) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  model.defaultScene = 0;
  // The joints: world rest transforms G_j = G_(j-1) * T(0, spacing, 0) * R_j.
  std::vector<GltfMatrix> rest(plan.joints);
  int armature = AddTestGltfNode(&model, "Armature", -1, {}, {}, {});
  model.scenes[0].nodes.push_back(armature);
  std::vector<int> jointNodes;
  for (int j = 0; j < plan.joints; ++j) {
    std::vector<double> turn = GetSkinnedSceneRestTurn(plan, j);
    // The first joint sits at height 1 whatever the spacing; later ones are offset along their
    // parent's turned y axis.
    double t[3] = {0, j == 0 ? 1.0 : plan.spacing, 0}, s[3] = {1, 1, 1};
    GltfMatrix local = ComposeGltfMatrix(t, turn.data(), s);
    rest[j] = j == 0 ? local : MultiplyGltfMatrix(rest[j - 1], local);
    // The parent is reached by index after this call, since adding a node can move the array. The
    // armature is node 0, so joint j becomes node j + 1.
    int node = AddTestGltfNode(&model, "Bone" + std::to_string(j), -1, {t[0], t[1], t[2]}, turn, {});
    (j == 0 ? model.nodes[armature] : model.nodes[jointNodes.back()]).children.push_back(node);
    jointNodes.push_back(node);
  }
  std::vector<float> inverseBind;
  // An inverse bind matrix takes a vertex from the mesh's space into its joint's. The armature and
  // the body have no transform, so at rest it cancels the joint's world transform and the mesh
  // stays where it was built. Rest transforms are only turns and shifts, so an inverse exists.
  for (const GltfMatrix& m : rest) {
    GltfMatrix inverse;
    InvertGltfMatrix(m, &inverse);
    for (double v : inverse.m) inverseBind.push_back(float(v));
  }
  // One square a joint, around its rest place, bound to it.
  std::vector<float> positions, normals, uvs, weights;
  std::vector<uint16_t> joints;
  std::vector<uint32_t> indices;
  for (int j = 0; j < plan.joints; ++j) {
    uint32_t base = uint32_t(positions.size() / 3);
    const double corners[4][2] = {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}};
    for (const auto& c : corners) {
      // Placed by the joint's rest transform, so the mesh follows its armature.
      float world[3], local[3] = {float(c[0]), 0.7f, float(c[1])};
      TransformGltfPoint(rest[j], local, world);
      positions.insert(positions.end(), {world[0], world[1], world[2]});
      normals.insert(normals.end(), {0, 0, 1});
      uvs.insert(uvs.end(), {float(c[0]), float(c[1])});
      // These numbers are places in skin.joints, not node indices. The three spare slots name
      // joint 0 with weight 0 and so have no effect.
      joints.insert(joints.end(), {uint16_t(j), 0, 0, 0});
      weights.insert(weights.end(), {1, 0, 0, 0});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // A vertex shared by two joints goes to the heavier one.
  if (plan.joints >= 2) {
    // Each vertex has four slots, so vertex 1, a corner of joint 0's square, begins at 4. It goes
    // 0.3 to joint 0 and 0.7 to joint 1, still adding up to 1, and so parts from the other three
    // corners when one joint is chosen.
    joints[1 * 4] = 0, joints[1 * 4 + 1] = 1;
    weights[1 * 4] = 0.3f, weights[1 * 4 + 1] = 0.7f;
  }
  int mesh = AddTestGltfMesh(&model, positions, normals, uvs, indices, -1);
  // The reference holds only while no further mesh is added to the model.
  tinygltf::Primitive& primitive = model.meshes[mesh].primitives[0];
  size_t count = positions.size() / 3;
  primitive.attributes["JOINTS_0"] =
      AddGltfAccessor(&model, joints.data(), count, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                      TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.attributes["WEIGHTS_0"] = AddGltfAccessor(&model, weights.data(), count, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                      TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Skin skin;
  skin.joints = jointNodes;
  skin.inverseBindMatrices = AddGltfAccessor(&model, inverseBind.data(), size_t(plan.joints),
                                             TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);
  int body = AddTestGltfNode(&model, "Body", mesh, {}, {}, {});
  // Index 0 is the only skin, added just above.
  model.nodes[body].skin = 0;
  model.scenes[0].nodes.push_back(body);

  for (int a = 0; a < plan.animations; ++a) {
    tinygltf::Animation animation;
    // Names may be fewer than the animations: one name "Run" with two animations gives "Run" and
    // "Anim1".
    animation.name = a < int(plan.names.size()) ? plan.names[a] : "Anim" + std::to_string(a);
    std::vector<float> times;
    for (int k = 0; k < plan.keys; ++k) times.push_back(float(k));
    // All joints of an animation share this one list of key times.
    int input =
        AddGltfAccessor(&model, times.data(), times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0);
    // glTF requires bounds on an animation's input accessor. The plan needs at least one key,
    // since the last time is keys - 1.
    model.accessors[input].minValues = {0.0};
    model.accessors[input].maxValues = {double(plan.keys - 1)};
    for (int j = 0; j < plan.joints; ++j) {
      std::vector<float> turns;
      for (int k = 0; k < plan.keys; ++k) {
        std::vector<double> q = GetSkinnedSceneKeyTurn(plan, a, k, j);
        turns.insert(turns.end(), q.begin(), q.end());
      }
      tinygltf::AnimationSampler sampler;
      sampler.input = input;
      // Holds one quaternion for each key time, so its count must match the input's.
      sampler.output = AddGltfAccessor(&model, turns.data(), size_t(plan.keys), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                       TINYGLTF_TYPE_VEC4, 0);
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      // A sampler index counts within its own animation, so it equals j here, while the target is
      // an index into the model's nodes.
      channel.sampler = int(animation.samplers.size() - 1);
      channel.target_node = jointNodes[j];
      channel.target_path = "rotation";
      animation.channels.push_back(channel);
    }
    model.animations.push_back(animation);
  }
  return model;
}
