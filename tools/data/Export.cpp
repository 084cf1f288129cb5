/*
 * Builds glTF scenes in memory from a model, a level or an animated model. Each export clears the
 * output, starts a scene, then appends materials, meshes and nodes through helpers that return the
 * index of what they added, because glTF parts refer to each other by index. Vertices change axes
 * and triangles change winding on the way. The animation export first replays the skin list to
 * settle which node owns each vertex and which node is whose parent; the joints, the skin and the
 * key frames all follow from that.
 */
#include "Export.h"

#include <cmath>
#include <cstring>

#include "AnimationImport.h"
#include "Gltf.h"
#include "NodeRotation.h"

namespace {

// The game's default: a key frame lasts 4 / speed seconds (240 timer steps at
// 60 game frames a second). Speed 0 stands still; its keys are 1 s apart.
double GetKeySeconds(int speed) { return speed > 0 ? 4.0 / speed : 1.0; }

// A matte material, showing the picture when there is one. The sampler
// repeats, as the game's textures do.
int AddMaterial(tinygltf::Model* out, const std::string& name, const std::vector<uint8_t>& png) {
  tinygltf::Material material;
  material.name = name;
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 1.0;
  if (!png.empty()) {
    // One sampler serves every texture, so it is made with the first picture and is always number
    // 0 below.
    if (out->samplers.empty()) {
      tinygltf::Sampler sampler;
      sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
      sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
      sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
      out->samplers.push_back(sampler);
    }
    tinygltf::Image image;
    image.name = name;
    image.mimeType = "image/png";
    image.bufferView = AddGltfBufferView(out, png.data(), png.size(), 0);
    out->images.push_back(image);
    tinygltf::Texture texture;
    texture.source = int(out->images.size() - 1);
    texture.sampler = 0;
    out->textures.push_back(texture);
    material.pbrMetallicRoughness.baseColorTexture.index = int(out->textures.size() - 1);
  }
  out->materials.push_back(material);
  return int(out->materials.size() - 1);
}

// One mesh of one primitive from game vertices and triangles, in glTF's axes
// and winding; joints (one per vertex) bind each vertex wholly to one joint.
int AddMesh(tinygltf::Model* out, const std::string& name, const VertexNormal* vertices, size_t vertexCount,
            const uint16_t* indices, size_t indexCount, int material, const std::vector<uint16_t>* joints) {
  std::vector<float> positions(vertexCount * 3), normals(vertexCount * 3), uvs(vertexCount * 2);
  for (size_t i = 0; i < vertexCount; ++i) {
    const VertexNormal& v = vertices[i];
    float* p = &positions[i * 3];
    float* n = &normals[i * 3];
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
    n[0] = v.nx, n[1] = v.ny, n[2] = v.nz;
    ConvertAxes(p);
    ConvertAxes(n);
    uvs[i * 2] = v.u, uvs[i * 2 + 1] = v.v;
  }
  // Indices that do not fill a triangle are left off: of 8, the first 6 are kept.
  std::vector<uint16_t> triangles(indices, indices + indexCount - indexCount % 3);
  // Swapping the last two corners reverses the winding, (0, 1, 2) becoming (0, 2, 1); without it
  // the faces would turn the other way.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);

  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.material = material;
  primitive.attributes["POSITION"] = AddGltfPositions(out, positions);
  primitive.attributes["NORMAL"] = AddGltfAccessor(out, normals.data(), vertexCount, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                   TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  primitive.attributes["TEXCOORD_0"] = AddGltfAccessor(out, uvs.data(), vertexCount, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                       TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
  if (joints) {
    // glTF gives a vertex four joints and four weights. Only the first of each is used: vertex 2
    // on joint 5 fills entries 8 to 11 with 5, 0, 0, 0 and the weights 1, 0, 0, 0.
    std::vector<uint16_t> jointSets(vertexCount * 4, 0);
    std::vector<float> weights(vertexCount * 4, 0.0f);
    for (size_t i = 0; i < vertexCount; ++i) jointSets[i * 4] = (*joints)[i], weights[i * 4] = 1.0f;
    primitive.attributes["JOINTS_0"] =
        AddGltfAccessor(out, jointSets.data(), vertexCount, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                        TINYGLTF_TARGET_ARRAY_BUFFER);
    primitive.attributes["WEIGHTS_0"] = AddGltfAccessor(out, weights.data(), vertexCount, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                        TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
  }
  primitive.indices = AddGltfAccessor(out, triangles.data(), triangles.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                      TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  tinygltf::Mesh mesh;
  mesh.name = name;
  mesh.primitives.push_back(primitive);
  out->meshes.push_back(mesh);
  return int(out->meshes.size() - 1);
}

// A mesh of -1 means none, as for groups and joints. Keep the returned index rather than a
// reference to the node, since adding another node may move them all.
int AddNode(tinygltf::Model* out, const std::string& name, int mesh) {
  tinygltf::Node node;
  node.name = name;
  node.mesh = mesh;
  out->nodes.push_back(node);
  return int(out->nodes.size() - 1);
}

// Must run after the output is cleared and before a root node is listed, because the exports put
// their roots in scenes[0].
void StartScene(tinygltf::Model* out) {
  out->asset.version = "2.0";
  out->asset.generator = "kelto-data";
  out->scenes.emplace_back();
  out->defaultScene = 0;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Walks the skin list as the game poses the model: calls pose(node, chain)
// for every node posed, with the run of nodes that poses it (itself first).
template <typename Pose>
void WalkSkinList(const Animator& animator, Pose pose) {
  // Nodes that come before any mode byte are posed alone.
  bool chainMode = false;
  for (int p = 0; p < animator.skinListLength; ++p) {
    uint8_t b = animator.skinList[p];
    if (b == SKIN_CHAIN_MODE || b == SKIN_SINGLE_MODE) {
      chainMode = b == SKIN_CHAIN_MODE;
      continue;
    }
    std::vector<int> chain = {b};
    // In chain mode the run goes on to the next mode byte or the end of the list, and each node in
    // it is posed in its turn with the rest of the run. Chain mode followed by 3, 2, 0 calls pose
    // with (3, 2, 0), then (2, 0), then (0).
    for (int q = p + 1; chainMode && q < animator.skinListLength && animator.skinList[q] < SKIN_CHAIN_MODE; ++q)
      chain.push_back(animator.skinList[q]);
    pose(int(b), chain);
  }
}

}  // namespace

void ExportModelToGltf(const TMF& model, const std::string& name, const std::vector<uint8_t>& png,
                       tinygltf::Model* out) {
  *out = tinygltf::Model();
  StartScene(out);
  // glTF has no empty meshes: a model without triangles is a node alone.
  int mesh = -1;
  // One or two indices make no whole triangle, and AddMesh would cut them to nothing.
  if (model.indexCount >= 3) {
    int material = AddMaterial(out, name, png);
    mesh = AddMesh(out, name, model.vertices, model.vertexCount, model.indices, model.indexCount, material, nullptr);
  }
  out->scenes[0].nodes.push_back(AddNode(out, name, mesh));
}

void ExportLevelToGltf(const LevelSource& level, const std::string& name, const std::vector<uint8_t> pictures[6],
                       tinygltf::Model* out) {
  *out = tinygltf::Model();
  StartScene(out);
  int root = AddNode(out, name, -1);
  out->scenes[0].nodes.push_back(root);
  // The material made for each texture number, or -1 until a layer needs it. Layers with the same
  // number share one material, so a picture is embedded once.
  int materialOf[LEVEL_LAYER_LIMIT];
  for (int& m : materialOf) m = -1;
  for (int layer = 0; layer < level.layerCount; ++layer) {
    int number = level.layerTexture[layer];
    // Number 0 is named "Lev01" and 5 "Lev06"; from 6 on there is no picture, and 6 becomes
    // "Untextured6".
    std::string texture = number < 6 ? "Lev" + TwoDigits(number + 1) : "Untextured" + std::to_string(number);
    if (materialOf[number] < 0) {
      static const std::vector<uint8_t> NONE;
      materialOf[number] = AddMaterial(out, texture, number < 6 ? pictures[number] : NONE);
    }
    std::string layerName = "Layer" + std::to_string(layer + 1);
    int layerNode = AddNode(out, layerName + " " + texture, -1);
    out->nodes[root].children.push_back(layerNode);
    for (int row = 0; row < level.rows; ++row) {
      for (int column = 0; column < level.columns; ++column) {
        const LevelMeshSource& block = level.blocks[GetLevelBlockIndex(&level, row, column, layer)];
        // A cell without a triangle gets neither mesh nor node, so the cell is told by its name
        // and not by its place among the children.
        if (block.indices.size() < 3) continue;
        std::string cell = layerName + " row" + std::to_string(row) + " column" + std::to_string(column);
        int mesh = AddMesh(out, cell, block.vertices.data(), block.vertices.size(), block.indices.data(),
                           block.indices.size(), materialOf[number], nullptr);
        // The node has no translation of its own: the block's vertices are used as positions in
        // the level.
        int node = AddNode(out, cell, mesh);
        out->nodes[layerNode].children.push_back(node);
      }
    }
  }
}

bool ExportAnimationToGltf(const Animator& animator, const AnimationNames& names, const TMF& model,
                           const std::string& name, const std::vector<uint8_t>& png, tinygltf::Model* out,
                           std::vector<std::string>* notes, std::string* error) {
  *out = tinygltf::Model();
  const int nodeCount = names.nodeCount;
  if (model.indexCount < 3) {
    *error = "the model has no triangles to pose";
    return false;
  }
  // Every listed vertex is checked first, because the passes below index owner with these numbers
  // unchecked.
  for (int n = 0; n < nodeCount; ++n) {
    for (int i = 0; i < animator.nodes[n].vertexCount; ++i) {
      if (animator.nodes[n].vertexIndices[i] >= model.vertexCount) {
        *error = "node " + std::to_string(n) + " lists vertex " + std::to_string(animator.nodes[n].vertexIndices[i]) +
                 ", but the model has " + std::to_string(model.vertexCount) + " vertices: is it the right model?";
        return false;
      }
    }
  }

  // Who poses each vertex last, and the parent each node is last posed under.
  std::vector<int> owner(model.vertexCount, -1);
  std::vector<int> parent(nodeCount, -1);
  std::vector<std::vector<int>> lastChain(nodeCount);
  std::vector<char> posed(nodeCount, 0);
  WalkSkinList(animator, [&](int node, const std::vector<int>& chain) {
    // The list may name a node past the last one, for which the arrays here have no entry.
    if (node >= nodeCount) return;
    posed[node] = 1;
    lastChain[node] = chain;
    // The parent is the next node in the chain, so (3, 2, 0) puts 3 under 2. A later pose of the
    // same node overwrites this, and a chain of one makes it a root.
    parent[node] = chain.size() > 1 && chain[1] < nodeCount ? chain[1] : -1;
    const AnimationNode& n = animator.nodes[node];
    for (int i = 0; i < n.vertexCount; ++i) owner[n.vertexIndices[i]] = node;
  });
  for (int node = 0; node < nodeCount; ++node) {
    const AnimationNode& n = animator.nodes[node];
    // Vertices that no posed node took go to the lowest-numbered node that lists them.
    for (int i = 0; i < n.vertexCount; ++i)
      if (owner[n.vertexIndices[i]] < 0) owner[n.vertexIndices[i]] = node;
    if (!posed[node] && (n.vertexCount > 0))
      notes->push_back("node " + std::to_string(node) + " is not in the skin list: the game never moves it");
  }
  // A loop of parents (only a broken skin list makes one) is cut where it closes.
  for (int node = 0; node < nodeCount; ++node) {
    int steps = 0;
    // A path without a loop has fewer steps than there are nodes, so a longer one must be going
    // round. The cut takes effect at once, and later nodes walk the mended tree.
    for (int p = parent[node]; p >= 0; p = parent[p]) {
      if (++steps > nodeCount) {
        parent[node] = -1;
        notes->push_back("the skin list chains node " + std::to_string(node) + " to itself; it is shown as a root");
        break;
      }
    }
  }
  for (int node = 0; node < nodeCount; ++node) {
    std::vector<int> treeChain;
    // A node has one parent here, but the game may pose it under several chains. If 3 was posed by
    // (3, 2, 0) and 2 is later posed by (2, 1), the tree gives (3, 2, 1) for node 3, and the
    // difference is noted.
    for (int p = node; p >= 0 && treeChain.size() <= size_t(nodeCount); p = parent[p]) treeChain.push_back(p);
    if (posed[node] && treeChain != lastChain[node])
      notes->push_back("node " + std::to_string(node) +
                       " is posed by a chain its parent's chain does not continue; Blender shows it under its parent");
  }
  // A vertex that no node lists still needs a joint to carry its weight. One extra joint after the
  // nodes takes them all: with 5 nodes it is joint 5, which has no pivot and no channel and so
  // stays still.
  bool unposedJoint = false;
  for (int o : owner) unposedJoint |= o < 0;
  const int jointCount = nodeCount + (unposedJoint ? 1 : 0);
  std::vector<uint16_t> joints(model.vertexCount);
  for (int v = 0; v < model.vertexCount; ++v) joints[v] = uint16_t(owner[v] >= 0 ? owner[v] : nodeCount);

  StartScene(out);
  int armature = AddNode(out, "Armature", -1);
  out->scenes[0].nodes.push_back(armature);
  std::vector<int> jointNode(jointCount);
  // All joints are added before any is linked, since a parent may have a higher number than its
  // child.
  for (int j = 0; j < jointCount; ++j) {
    std::string jointName =
        j < nodeCount
            ? (j < int(names.nodes.size()) && !names.nodes[j].empty() ? names.nodes[j] : "Node" + std::to_string(j))
            : "Unposed";
    jointNode[j] = AddNode(out, jointName, -1);
  }
  std::vector<float> inverseBind(size_t(jointCount) * 16, 0.0f);
  for (int j = 0; j < jointCount; ++j) {
    float pivot[3] = {0, 0, 0}, parentPivot[3] = {0, 0, 0};
    int p = j < nodeCount ? parent[j] : -1;
    if (j < nodeCount)
      pivot[0] = animator.nodes[j].pivotX, pivot[1] = animator.nodes[j].pivotY, pivot[2] = animator.nodes[j].pivotZ;
    if (p >= 0)
      parentPivot[0] = animator.nodes[p].pivotX, parentPivot[1] = animator.nodes[p].pivotY,
      parentPivot[2] = animator.nodes[p].pivotZ;
    ConvertAxes(pivot);
    ConvertAxes(parentPivot);
    tinygltf::Node& node = out->nodes[jointNode[j]];
    // A joint's translation is relative to its parent: a pivot at height 5 under one at height 3
    // gives 2. Joints have no rotation at rest, so the differences add up to the pivot itself.
    node.translation = {double(pivot[0]) - parentPivot[0], double(pivot[1]) - parentPivot[1],
                        double(pivot[2]) - parentPivot[2]};
    (p >= 0 ? out->nodes[jointNode[p]] : out->nodes[armature]).children.push_back(jointNode[j]);
    // The matrix is stored by columns, with the move in elements 12 to 14. It brings the pivot to
    // the origin, so that the joint's rotation turns the vertices about the pivot, and the joint's
    // own position then puts them back.
    float* m = &inverseBind[size_t(j) * 16];
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = -pivot[0], m[13] = -pivot[1], m[14] = -pivot[2];
  }

  tinygltf::Skin skin;
  skin.name = name;
  skin.skeleton = armature;
  skin.joints = jointNode;
  skin.inverseBindMatrices = AddGltfAccessor(out, inverseBind.data(), size_t(jointCount), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                             TINYGLTF_TYPE_MAT4, 0);
  out->skins.push_back(skin);
  int material = AddMaterial(out, name, png);
  int mesh = AddMesh(out, name, model.vertices, model.vertexCount, model.indices, model.indexCount, material, &joints);
  int body = AddNode(out, name, mesh);
  out->nodes[body].skin = 0;
  out->scenes[0].nodes.push_back(body);

  for (int a = 0; a < int(names.animations.size()) && a < ANIMATION_LIMIT; ++a) {
    const AnimationEntry& entry = animator.animations[a];
    // An animation without keys is skipped; times.front() and times.back() below need at least
    // one.
    if (entry.frameCount == 0) continue;
    tinygltf::Animation animation;
    const char* role = GetAnimationRole(a);
    std::string label = !names.animations[a].empty() ? names.animations[a] : (role ? role : "");
    animation.name = std::to_string(a) + (label.empty() ? "" : "_" + label);
    // The extras keep what the key times cannot tell: speed 0 and speed 4 both space the keys 1 s
    // apart.
    tinygltf::Value::Object extras;
    extras["speed"] = tinygltf::Value(int(entry.speed));
    extras["loopFrame"] = tinygltf::Value(int(entry.loopFrame));
    extras["keyFrames"] = tinygltf::Value(int(entry.frameCount));
    animation.extras = tinygltf::Value(extras);
    std::vector<float> times(entry.frameCount);
    // Each time is worked out from the key number, so rounding does not add up. Speed 8 gives 0,
    // 0.5, 1 and so on.
    for (int k = 0; k < entry.frameCount; ++k) times[k] = float(k * GetKeySeconds(entry.speed));
    int input =
        AddGltfAccessor(out, times.data(), times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0);
    // glTF requires the bounds of the key times; as the times rise, they are the first and the
    // last.
    out->accessors[input].minValues = {times.front()};
    out->accessors[input].maxValues = {times.back()};
    for (int n = 0; n < nodeCount; ++n) {
      const AnimationNode& node = animator.nodes[n];
      std::vector<float> rotations(size_t(entry.frameCount) * 4);
      // Starting from no rotation makes the first key take the sign with a fourth component of
      // zero or more.
      double previous[4] = {0, 0, 0, 1};
      for (int k = 0; k < entry.frameCount; ++k) {
        // The entry lists key numbers into the node's rotation tables, so k is the place in time
        // and key the place in the tables.
        int key = entry.frames[k];
        double rotation[9], q[4];
        ComposeNodeRotation(node.rotationZ[key], node.rotationY[key], node.rotationX[key], rotation);
        // The axes are changed while the rotation is still a matrix; the quaternion must come from
        // the converted one, to match the mesh and the pivots.
        ConvertRotationAxes(rotation);
        RotationToQuaternion(rotation, q);
        // Neighbouring keys on the same side, so the turn between them is the short one.
        if (q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0.0)
          for (double& c : q) c = -c;
        // The quaternion is remembered after any change of sign, so each key is matched to the one
        // actually written before it.
        for (int c = 0; c < 4; ++c) rotations[k * 4 + c] = float(q[c]), previous[c] = q[c];
      }
      tinygltf::AnimationSampler sampler;
      sampler.input = input;
      sampler.output = AddGltfAccessor(out, rotations.data(), entry.frameCount, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                       TINYGLTF_TYPE_VEC4, 0);
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      // Sampler numbers count within this animation, while the target is a node number in the
      // whole file.
      channel.sampler = int(animation.samplers.size() - 1);
      channel.target_node = jointNode[n];
      channel.target_path = "rotation";
      animation.channels.push_back(channel);
    }
    out->animations.push_back(animation);
  }
  return true;
}
