/*
 * Walks a glTF scene from its roots and turns each triangle primitive it meets into a
 * ScenePrimitive in the game's axes. CollectScenePrimitives checks the node tree and the chosen
 * skin, then goes depth first with a world matrix and an owning joint per node, handing each mesh
 * part to AddPrimitive. That function reads and checks the accessors, lists the triangles, places
 * the vertices, sets the winding and finds the joints; computed normals come last because they
 * depend on those results. A Walk carries the output list and the running counts between calls, so
 * the triangle limit applies to the scene as a whole.
 */
#include "GltfScene.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Gltf.h"

namespace {

// Double precision for geometry worked out from float vertices, so that differences and cross
// products of nearby points lose less.
struct Vec3d {
  double x, y, z;
};
// Widens before subtracting, so the difference is not rounded to float first.
Vec3d Sub(const VertexNormal& a, const VertexNormal& b) {
  return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
Vec3d Cross(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The triangles of a primitive as vertex numbers, in glTF's own winding.
bool ListTriangles(int mode, const std::vector<uint32_t>& order, std::vector<uint32_t>* triangles) {
  // Filled from empty, so a caller's earlier contents never mix in. An unknown mode returns false
  // with the list empty.
  triangles->clear();
  size_t n = order.size();
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    // One or two indices left over at the end are dropped: 8 indices give two triangles from the
    // first 6.
    triangles->assign(order.begin(), order.begin() + (n - n % 3));
  } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // Every other triangle of a strip is listed backwards to keep one winding.
    for (size_t i = 0; i + 2 < n; ++i) {
      // For the strip 0 1 2 3 this gives (0, 1, 2) and then (2, 1, 3). Taken forwards, the second
      // would be (1, 2, 3) and face the other way.
      if (i % 2 == 0)
        triangles->insert(triangles->end(), {order[i], order[i + 1], order[i + 2]});
      else
        triangles->insert(triangles->end(), {order[i + 1], order[i], order[i + 2]});
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // Each triangle shares the first vertex: 0 1 2 3 gives (0, 1, 2) and (0, 2, 3). Writing the
    // test as i + 1 < n keeps it right for an empty list, where n - 1 would wrap round to a huge
    // number.
    for (size_t i = 1; i + 1 < n; ++i) triangles->insert(triangles->end(), {order[0], order[i], order[i + 1]});
  } else {
    return false;
  }
  return true;
}

// The inverse transpose of the matrix's upper 3 x 3, for normals (row-major).
bool NormalMatrix(const GltfMatrix& m, double out[9]) {
  // The matrix is stored by columns, so a, b, c (the first row) are elements 0, 4 and 8.
  double a = m.m[0], b = m.m[4], c = m.m[8], d = m.m[1], e = m.m[5], f = m.m[9], g = m.m[2], h = m.m[6], i = m.m[10];
  double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // The negated comparison refuses a NaN determinant as well as one that is practically zero; such
  // a matrix has no usable inverse, and out is left unset.
  if (!(std::fabs(det) > 1e-300)) return false;
  // (M^-1)^T = cofactor matrix / det.
  out[0] = (e * i - f * h) / det, out[1] = -(d * i - f * g) / det, out[2] = (d * h - e * g) / det;
  out[3] = -(b * i - c * h) / det, out[4] = (a * i - c * g) / det, out[5] = -(a * h - b * g) / det;
  out[6] = (b * f - c * e) / det, out[7] = -(a * f - c * d) / det, out[8] = (a * e - b * d) / det;
  return true;
}

// Negative when the matrix mirrors, which is what reverses the turn of a triangle. A scale of (-1,
// 1, 1) gives -1; two such nodes, one inside the other, multiply to 1 and cancel out.
double Determinant3(const GltfMatrix& m) {
  double a = m.m[0], b = m.m[4], c = m.m[8], d = m.m[1], e = m.m[5], f = m.m[9], g = m.m[2], h = m.m[6], i = m.m[10];
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Works in place on three floats in a row. A vector of length zero is left as it is rather than
// divided into NaNs.
void Normalise(float* n) {
  double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  if (length > 0.0) {
    for (int k = 0; k < 3; ++k) n[k] = float(n[k] / length);
  }
}

// A position as a map key, matched exactly with no tolerance: corners count as meeting only where
// their coordinates are the same bit for bit.
struct PositionKey {
  float x, y, z;
  // Compares the same 12 bytes the hash reads, so keys that are equal also hash alike, which the
  // map requires.
  bool operator==(const PositionKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    uint32_t w[3];
    std::memcpy(w, &k, sizeof w);
    // Folds in the three words one by one by xor and multiply, then brings high bits down so the
    // low bits depend on more of the key.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : w) h = (h ^ v) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
  }
};

// Replaces the primitive's normals by smooth ones: each corner averages the
// faces round its position that bend less than the crease angle from its own
// face, each weighted by its angle at that position (so how a face was split
// into triangles does not matter). Corners that end up alike share one vertex.
void MakeCreaseNormals(ScenePrimitive* p, float creaseDegrees) {
  // Angles are compared by their cosines, which fall as the angle grows. A crease of 30 degrees
  // gives about 0.866: faces 20 degrees apart (0.94) blend, faces at a right angle (0) do not.
  const double creaseCos = std::cos(double(creaseDegrees) * 3.14159265358979 / 180.0);
  size_t triangleCount = p->indices.size() / 3;
  std::vector<Vec3d> faces(triangleCount);  // unit face normals, zero for a triangle without area
  std::vector<double> angles(p->indices.size());
  std::unordered_map<PositionKey, std::vector<uint32_t>, PositionHash> around;  // position -> corners
  for (size_t t = 0; t < triangleCount; ++t) {
    const VertexNormal* c[3] = {&p->vertices[p->indices[t * 3]], &p->vertices[p->indices[t * 3 + 1]],
                                &p->vertices[p->indices[t * 3 + 2]]};
    // Points outwards only because AddPrimitive has already converted the axes and set the final
    // winding; before that the sign would be reversed.
    Vec3d cross = Cross(Sub(*c[1], *c[0]), Sub(*c[2], *c[0]));
    double length = std::sqrt(Dot(cross, cross));
    faces[t] = length > 0.0 ? Vec3d{cross.x / length, cross.y / length, cross.z / length} : Vec3d{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      Vec3d a = Sub(*c[(k + 1) % 3], *c[k]), b = Sub(*c[(k + 2) % 3], *c[k]);
      double la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
      // Rounding can push the quotient just past 1 or -1, where acos returns NaN, hence the clamp.
      // As a weight, a square's corner counts 90 degrees whether it belongs to one triangle or is
      // split into two of 45.
      angles[t * 3 + k] =
          la > 0.0 && lb > 0.0 ? std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(a, b) / (la * lb)))) : 0.0;
      // Corner t * 3 + k belongs to triangle t, so the second pass gets the face back by dividing
      // by 3.
      around[{c[k]->x, c[k]->y, c[k]->z}].push_back(uint32_t(t * 3 + k));
    }
  }
  std::vector<VertexNormal> vertices;
  std::vector<int> joints;
  std::vector<uint32_t> indices(p->indices.size());
  // Maps the bytes of a finished vertex and its joint to its new number.
  std::unordered_map<std::string, uint32_t> seen;
  for (size_t corner = 0; corner < p->indices.size(); ++corner) {
    uint32_t source = p->indices[corner];
    VertexNormal v = p->vertices[source];
    Vec3d own = faces[corner / 3];
    Vec3d sum = {0, 0, 0};
    // The lookup finds an entry for each corner, since the first pass filed them all under these
    // same coordinates. The old vertices must therefore stay unchanged until the swaps at the end.
    for (uint32_t other : around[{v.x, v.y, v.z}]) {
      Vec3d face = faces[other / 3];
      double weight = angles[other];
      if (Dot(face, own) >= creaseCos)
        sum = {sum.x + face.x * weight, sum.y + face.y * weight, sum.z + face.z * weight};
    }
    // Nothing passed the test, or the faces cancelled out. With a crease of 0 the limit is 1, and
    // rounding can put a face's product with itself just below it; the corner then takes its own
    // face's normal.
    if (Dot(sum, sum) == 0.0) sum = own;
    v.nx = float(sum.x), v.ny = float(sum.y), v.nz = float(sum.z);
    Normalise(&v.nx);
    int joint = p->joints.empty() ? -1 : p->joints[source];
    // The whole vertex and the joint make up the key, so corners that differ in texture
    // coordinates or joint stay apart. A cube of 8 shared vertices without texture coordinates
    // comes out with 24 at the default crease, three normals at each position.
    std::string key(reinterpret_cast<const char*>(&v), sizeof v);
    key.append(reinterpret_cast<const char*>(&joint), sizeof joint);
    // When the key is already there, emplace leaves it alone and returns the old entry, so
    // first->second is the right number in both cases.
    auto found = seen.emplace(key, uint32_t(vertices.size()));
    if (found.second) {
      vertices.push_back(v);
      joints.push_back(joint);
    }
    indices[corner] = found.first->second;
  }
  p->vertices.swap(vertices);
  p->indices.swap(indices);
  // An empty list means no skin was asked for and must stay empty; otherwise it is replaced
  // together with the vertices it runs parallel to.
  if (!p->joints.empty()) p->joints.swap(joints);
}

// The joint of each vertex: the one with the greatest weight over the
// JOINTS_n / WEIGHTS_n sets; -1 where every weight is 0.
bool FindVertexJoints(const tinygltf::Model& model, const tinygltf::Primitive& primitive, size_t vertexCount,
                      size_t jointCount, const std::string& where, std::vector<int>* joints, std::string* error) {
  joints->assign(vertexCount, -1);
  // The greatest weight so far, kept across sets so that a joint in set 1 has to beat the best of
  // set 0.
  std::vector<float> best(vertexCount, 0.0f);
  for (int set = 0;; ++set) {
    auto jointsAttribute = primitive.attributes.find("JOINTS_" + std::to_string(set));
    auto weightsAttribute = primitive.attributes.find("WEIGHTS_" + std::to_string(set));
    // Sets are read in order from 0 and end at the first number that lacks either half.
    if (jointsAttribute == primitive.attributes.end() || weightsAttribute == primitive.attributes.end()) break;
    std::vector<uint32_t> setJoints;
    std::vector<float> setWeights;
    if (!ReadAccessorIndices(model, jointsAttribute->second, 4, &setJoints, error) ||
        !ReadAccessorFloats(model, weightsAttribute->second, 4, &setWeights, error)) {
      *error = where + ": " + *error;
      return false;
    }
    if (setJoints.size() != vertexCount * 4 || setWeights.size() != vertexCount * 4) {
      *error = where + ": its joints or weights do not match its vertices";
      return false;
    }
    for (size_t v = 0; v < vertexCount; ++v) {
      for (int k = 0; k < 4; ++k) {
        float weight = setWeights[v * 4 + k];
        // Strictly greater wins, so of equal weights the first listed stays: joints 3 and 7 at 0.5
        // each give 3. Entries of weight 0 are passed over before the joint is checked, so the
        // number in an unused slot does not matter.
        if (weight <= best[v]) continue;
        if (setJoints[v * 4 + k] >= jointCount) {
          *error = where + ": a vertex is bound to joint " + std::to_string(setJoints[v * 4 + k]) +
                   ", which its armature does not have";
          return false;
        }
        best[v] = weight;
        (*joints)[v] = int(setJoints[v * 4 + k]);
      }
    }
  }
  return true;
}

// What the walk shares between calls of AddPrimitive: the inputs, the output list and the counts
// that become notes at the end.
struct Walk {
  const tinygltf::Model* model;
  const SceneOptions* options;
  std::vector<ScenePrimitive>* primitives;
  std::vector<std::string>* notes;
  std::vector<int> jointSlot;  // per node: its place in the chosen skin's joints, or -1
  // Counted once for each node that shows a mesh, so a mesh used by three nodes counts three
  // times.
  size_t triangles = 0;
  int skippedPrimitives = 0;
  int morphedPrimitives = 0;
};

// Converts one mesh part and appends it. A part that holds no triangles by its mode is skipped and
// still returns true; false means the whole import stops, with error starting from where. The
// result is built in a local and appended only once it is complete.
bool AddPrimitive(Walk* walk, int nodeIndex, const tinygltf::Primitive& primitive, const GltfMatrix& world,
                  int ownerJoint, const std::string& where, std::string* error) {
  const tinygltf::Model& model = *walk->model;
  const SceneOptions& options = *walk->options;
  const tinygltf::Node& node = model.nodes[nodeIndex];
  auto position = primitive.attributes.find("POSITION");
  if (position == primitive.attributes.end() ||
      (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
       primitive.mode != TINYGLTF_MODE_TRIANGLE_FAN)) {
    ++walk->skippedPrimitives;  // points and lines have nothing to stand on or draw
    return true;
  }
  if (!primitive.targets.empty()) ++walk->morphedPrimitives;
  std::vector<float> positions, normals, uvs;
  if (!ReadAccessorFloats(model, position->second, 3, &positions, error)) {
    *error = where + ": " + *error;
    return false;
  }
  size_t vertexCount = positions.size() / 3;
  auto normal = primitive.attributes.find("NORMAL");
  bool hasNormals = normal != primitive.attributes.end();
  if (hasNormals && !ReadAccessorFloats(model, normal->second, 3, &normals, error)) {
    *error = where + ": " + *error;
    return false;
  }
  // The base colour texture says which TEXCOORD set it uses. A missing material or a negative
  // number falls back to set 0, and a primitive without that set gets 0, 0 throughout.
  int texCoord = 0;
  if (primitive.material >= 0 && size_t(primitive.material) < model.materials.size())
    texCoord = model.materials[primitive.material].pbrMetallicRoughness.baseColorTexture.texCoord;
  auto uv = primitive.attributes.find("TEXCOORD_" + std::to_string(texCoord < 0 ? 0 : texCoord));
  if (uv != primitive.attributes.end() && !ReadAccessorFloats(model, uv->second, 2, &uvs, error)) {
    *error = where + ": " + *error;
    return false;
  }
  if ((hasNormals && normals.size() != positions.size()) || (!uvs.empty() && uvs.size() / 2 != vertexCount)) {
    *error = where + ": its normals or texture coordinates do not match its vertices";
    return false;
  }
  std::vector<uint32_t> order;
  if (primitive.indices >= 0) {
    if (!ReadAccessorIndices(model, primitive.indices, 1, &order, error)) {
      *error = where + ": " + *error;
      return false;
    }
    // The later steps index the vertices with these numbers unchecked, so one past the end has to
    // be refused here.
    for (uint32_t index : order) {
      if (index >= vertexCount) {
        *error = where + ": a triangle names vertex " + std::to_string(index) + " of " + std::to_string(vertexCount);
        return false;
      }
    }
  } else {
    // Without indices the vertices are taken in order, as if the list were 0, 1, 2 and so on.
    order.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) order[i] = uint32_t(i);
  }

  ScenePrimitive out;
  out.node = nodeIndex;
  out.material = primitive.material;
  if (!ListTriangles(primitive.mode, order, &out.indices)) return true;
  // Checked before the vertices are built, so a scene over the limit stops early. A limit of 0
  // turns the check off.
  walk->triangles += out.indices.size() / 3;
  if (options.triangleLimit && walk->triangles > options.triangleLimit) {
    *error = "the scene holds more than " + std::to_string(options.triangleLimit) + " triangles";
    return false;
  }

  // In glTF the joints place a skinned mesh, not the node that shows it, so in the bind pose that
  // node's transform is left out.
  bool skinned = node.skin >= 0 && primitive.attributes.count("JOINTS_0");
  GltfMatrix transform = options.bindPose && skinned ? IdentityGltfMatrix() : world;
  // Points and normals pass unchanged through a plain placement, so files
  // round-trip bit for bit (down to the sign of a zero).
  double normalMatrix[9];
  bool identity = true;
  for (int k = 0; k < 16; ++k) identity &= k % 5 == 0 ? transform.m[k] == 1.0 : (k >= 12 || transform.m[k] == 0.0);
  bool canTurnNormals = !identity && NormalMatrix(transform, normalMatrix);
  bool mirrored = Determinant3(transform) < 0.0;
  out.vertices.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) {
    VertexNormal& v = out.vertices[i];
    if (identity)
      v.x = positions[i * 3], v.y = positions[i * 3 + 1], v.z = positions[i * 3 + 2];
    else
      TransformGltfPoint(transform, &positions[i * 3], &v.x);
    // The node's transform works in glTF's frame, so the change of axes has to come after it.
    ConvertAxes(&v.x);
    if (hasNormals) {
      const float* n = &normals[i * 3];
      // A transform that flattens the mesh has no inverse, and the file's normals are then used
      // without turning.
      if (canTurnNormals) {
        for (int r = 0; r < 3; ++r)
          (&v.nx)[r] =
              float(normalMatrix[r * 3] * n[0] + normalMatrix[r * 3 + 1] * n[1] + normalMatrix[r * 3 + 2] * n[2]);
        // The inverse transpose also changes the length: a scale of 2 halves a normal.
        Normalise(&v.nx);
      } else {
        v.nx = n[0], v.ny = n[1], v.nz = n[2];
      }
      ConvertAxes(&v.nx);
    } else {
      // Only a placeholder: MakeCreaseNormals replaces it below.
      v.nx = 0.0f, v.ny = 1.0f, v.nz = 0.0f;
    }
    if (!uvs.empty())
      v.u = uvs[i * 2], v.v = uvs[i * 2 + 1];
    else
      v.u = v.v = 0.0f;
    // Tested after the result is narrowed to float, so a coordinate too large for a float (above
    // about 3.4e38) is caught as infinity.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      *error = where + ": its node's transform moves a vertex out of range";
      return false;
    }
  }
  // glTF winds counter-clockwise and the game clockwise; a mirroring
  // transform turns the winding once more.
  if (!mirrored) {
    for (size_t t = 0; t + 2 < out.indices.size(); t += 3) std::swap(out.indices[t + 1], out.indices[t + 2]);
  }

  if (options.skin >= 0) {
    // A mesh that is not skinned but hangs below a joint follows it rigidly, so each of its
    // vertices gets that joint, or -1 where no joint lies above.
    if (skinned) {
      if (node.skin != options.skin) {
        *error = where + " is bound to a second armature; kelto-data reads one armature a file";
        return false;
      }
      const tinygltf::Skin& skin = model.skins[options.skin];
      if (!FindVertexJoints(model, primitive, vertexCount, skin.joints.size(), where, &out.joints, error)) return false;
    } else {
      out.joints.assign(vertexCount, ownerJoint);
    }
  }
  // Has to come last: it takes the face normals from the final winding and positions, and
  // renumbers the vertices together with their joints.
  if (!hasNormals) MakeCreaseNormals(&out, options.creaseDegrees);
  walk->primitives->push_back(std::move(out));
  return true;
}

}  // namespace

// Takes the nodes in the file's order, not by walking the scene, and skips one whose skin or mesh
// number is out of range.
int FindSceneSkin(const tinygltf::Model& model) {
  for (const tinygltf::Node& node : model.nodes) {
    if (node.skin >= 0 && size_t(node.skin) < model.skins.size() && node.mesh >= 0 &&
        size_t(node.mesh) < model.meshes.size())
      return node.skin;
  }
  return -1;
}

bool CollectScenePrimitives(const tinygltf::Model& model, const SceneOptions& options,
                            std::vector<ScenePrimitive>* primitives, std::vector<std::string>* notes,
                            std::string* error) {
  std::vector<int> parents;
  // Called for its checks; the parents themselves are not used. It refuses loops and children that
  // do not exist, so the walk below can index nodes by child number and is sure to end.
  if (!FindNodeParents(model, &parents, error)) return false;
  Walk walk;
  walk.model = &model;
  walk.options = &options;
  walk.primitives = primitives;
  walk.notes = notes;
  walk.jointSlot.assign(model.nodes.size(), -1);
  if (options.skin >= 0) {
    if (size_t(options.skin) >= model.skins.size()) {
      *error = "the armature named by a mesh does not exist";
      return false;
    }
    const std::vector<int>& joints = model.skins[options.skin].joints;
    // Turns the skin's list round: joints 5 and 2 give node 5 slot 0 and node 2 slot 1. Slots are
    // what JOINTS_n refers to, so both ways of finding a joint speak the same numbers. A node
    // listed twice would need two slots and is refused.
    for (size_t j = 0; j < joints.size(); ++j) {
      if (joints[j] < 0 || size_t(joints[j]) >= model.nodes.size() || walk.jointSlot[joints[j]] != -1) {
        *error = "the armature lists a joint that does not exist, or one joint twice";
        return false;
      }
      walk.jointSlot[joints[j]] = int(j);
    }
  }

  // Depth first from the scene's roots, each node once, with its world
  // transform and the nearest joint at or above it.
  struct Visit {
    // A node still to visit, with what it inherits from above.
    int node;
    GltfMatrix parentWorld;
    int joint;
  };
  std::vector<char> visited(model.nodes.size(), 0);
  std::vector<Visit> stack;
  std::vector<int> roots = GetSceneRoots(model);
  // Pushed in reverse because the stack hands back the last one first; the primitives then come
  // out in the file's order. The children below are pushed the same way.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, IdentityGltfMatrix(), -1});
  while (!stack.empty()) {
    // Copied out, since pop_back ends the element's life and the pushes below may move the stack.
    Visit visit = stack.back();
    stack.pop_back();
    // A scene may list a node that another root also leads to; the first visit counts and the mesh
    // is not added twice.
    if (visited[visit.node]) continue;
    visited[visit.node] = 1;
    const tinygltf::Node& node = model.nodes[visit.node];
    GltfMatrix world = MultiplyGltfMatrix(visit.parentWorld, GetNodeMatrix(node));
    // A joint node replaces the inherited joint for itself and the nodes below it, until the next
    // joint further down.
    int joint = walk.jointSlot[visit.node] >= 0 ? walk.jointSlot[visit.node] : visit.joint;
    if (node.mesh >= 0) {
      if (size_t(node.mesh) >= model.meshes.size()) {
        *error = DescribeGltfObject("node", visit.node, node.name) + " names a mesh that does not exist";
        return false;
      }
      const tinygltf::Mesh& mesh = model.meshes[node.mesh];
      // Checked here for each mesh node, whether or not a skin was asked for.
      if (node.skin >= 0 && size_t(node.skin) >= model.skins.size()) {
        *error = DescribeGltfObject("node", visit.node, node.name) + " names an armature that does not exist";
        return false;
      }
      for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        std::string where = DescribeGltfObject("mesh", node.mesh, mesh.name);
        // Parts are counted from 1 for the modder, and named only when the mesh has more than one.
        if (mesh.primitives.size() > 1) where += " (part " + std::to_string(p + 1) + ")";
        if (!AddPrimitive(&walk, visit.node, mesh.primitives[p], world, joint, where, error)) return false;
      }
    }
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back({*c, world, joint});
  }
  // Notes are added only when the whole walk succeeds; after an error the primitives collected so
  // far remain in the list.
  if (walk.skippedPrimitives)
    notes->push_back(std::to_string(walk.skippedPrimitives) + " mesh parts made of points or lines were left out");
  if (walk.morphedPrimitives)
    notes->push_back(std::to_string(walk.morphedPrimitives) +
                     " mesh parts have shape keys; their base shape was taken");
  return true;
}
