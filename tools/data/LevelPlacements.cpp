// Placements as glTF empties, read on import and written on export.
#include "LevelPlacements.h"

#include <strings.h>

#include <cmath>

#include "Gltf.h"
#include "world/Object.h"

namespace {

enum PlacementKind { PLACEMENT_NONE, PLACEMENT_START, PLACEMENT_RING, PLACEMENT_SPRING };

// A start must be "start" alone or followed by a dot, so "StartLine" is ignored, while any name
// beginning with "ring" or "spring" counts: "RingGate" is a ring.
PlacementKind FindPlacementKind(const std::string& name) {
  if (strcasecmp(name.c_str(), "start") == 0 || strncasecmp(name.c_str(), "start.", 6) == 0) return PLACEMENT_START;
  if (strncasecmp(name.c_str(), "ring", 4) == 0) return PLACEMENT_RING;
  if (strncasecmp(name.c_str(), "spring", 6) == 0) return PLACEMENT_SPRING;
  return PLACEMENT_NONE;
}

// The yaw a world matrix turns the game's facing (+z, glTF -z) to.
float FindYaw(const GltfMatrix& world) {
  // Column-major: the image of glTF's -z axis is minus the third column.
  float facing[3] = {float(-world.m[8]), float(-world.m[9]), float(-world.m[10])};
  // An unturned node gives (0, 0, -1) here, which the conversion makes (0, 0, 1): the game's +z,
  // yaw 0.
  ConvertAxes(facing);
  // Facing straight up or down leaves no heading to measure.
  if (facing[0] == 0.0f && facing[2] == 0.0f) return 0.0f;
  // The minus on x matches the turn AddEmpty writes: a yaw of 90 degrees faces -x, so an exported
  // start reads back with the same yaw.
  return std::atan2(-facing[0], facing[2]);
}

int AddEmpty(tinygltf::Model* model, const std::string& name, const float game[3], float yaw) {
  tinygltf::Node node;
  node.name = name;
  float place[3] = {game[0], game[1], game[2]};
  ConvertAxes(place);
  node.translation = {place[0], place[1], place[2]};
  // A turn by yaw about glTF's y (Blender's z) turns the facing from +z to yaw.
  if (yaw != 0.0f) node.rotation = {0.0, std::sin(0.5 * yaw), 0.0, std::cos(0.5 * yaw)};
  model->nodes.push_back(node);
  int index = int(model->nodes.size() - 1);
  if (model->scenes.empty()) {
    model->scenes.emplace_back();
    model->defaultScene = 0;
  }
  // An unset (-1) or out-of-range default scene falls back to scene 0, which exists by now.
  int scene = model->defaultScene >= 0 && size_t(model->defaultScene) < model->scenes.size() ? model->defaultScene : 0;
  model->scenes[scene].nodes.push_back(index);
  return index;
}

}  // namespace

bool CollectLevelPlacements(const tinygltf::Model& model, LevelLayout* layout, bool* found,
                            std::vector<std::string>* notes, std::string* error) {
  *found = false;
  std::vector<int> parents;
  // Called for its check alone: a malformed node tree fails here, before layout is touched.
  if (!FindNodeParents(model, &parents, error)) return false;
  struct Visit {
    int node;
    GltfMatrix parentWorld;
  };
  std::vector<char> visited(model.nodes.size(), 0);
  std::vector<Visit> stack;
  std::vector<int> roots = GetSceneRoots(model);
  // Pushed backwards so the stack gives nodes in the file's order, which decides the start that
  // wins and the objects that fit under the limit.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, IdentityGltfMatrix()});
  bool haveStart = false;
  int objects = 0, refused = 0;
  while (!stack.empty()) {
    Visit visit = stack.back();
    stack.pop_back();
    // A node reached twice is placed once, and a loop of children cannot run forever.
    if (visit.node < 0 || size_t(visit.node) >= model.nodes.size() || visited[visit.node]) continue;
    visited[visit.node] = 1;
    const tinygltf::Node& node = model.nodes[visit.node];
    GltfMatrix world = MultiplyGltfMatrix(visit.parentWorld, GetNodeMatrix(node));
    // A node with a mesh is never a placement, whatever its name.
    PlacementKind kind = node.mesh < 0 ? FindPlacementKind(node.name) : PLACEMENT_NONE;
    if (kind != PLACEMENT_NONE) {
      const float origin[3] = {0, 0, 0};
      float at[3];
      TransformGltfPoint(world, origin, at);
      ConvertAxes(at);
      // Such an empty still sets found below, so the scene counts as having placements.
      if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) {
        notes->push_back(DescribeGltfObject("empty", visit.node, node.name) + " is at no finite place; left out");
      } else if (kind == PLACEMENT_START) {
        if (haveStart) {
          notes->push_back("more than one start empty; the first one found was taken");
        } else {
          if (!*found) layout->objectCount = 0;
          haveStart = true;
          layout->startX = at[0];
          layout->startY = at[1];
          layout->startZ = at[2];
          layout->startYaw = FindYaw(world);
        }
      } else if (objects == LAYOUT_OBJECT_LIMIT) {
        // Counted here and told in one note at the end.
        refused++;
      } else {
        if (!*found) layout->objectCount = 0;
        uint8_t object = kind == PLACEMENT_RING ? OBJECT_RING : OBJECT_SPRING;
        layout->objects[objects++] = {object, at[0], at[1], at[2]};
        layout->objectCount = objects;
      }
      *found = true;
    }
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back({*c, world});
  }
  // One placement of any kind replaces the whole object list: a scene with just a start leaves 0
  // objects. Without a start empty, layout keeps the start it came with.
  if (*found) layout->objectCount = objects;
  if (refused > 0) {
    notes->push_back(std::to_string(refused) + " rings and springs past the " + std::to_string(LAYOUT_OBJECT_LIMIT) +
                     " a layout holds were left out");
  }
  return true;
}

void AddLevelPlacements(const LevelLayout& layout, tinygltf::Model* model) {
  const float start[3] = {layout.startX, layout.startY, layout.startZ};
  AddEmpty(model, "Start", start, layout.startYaw);
  int rings = 0, springs = 0;
  for (int i = 0; i < layout.objectCount; ++i) {
    const LayoutObject& o = layout.objects[i];
    const float at[3] = {o.x, o.y, o.z};
    bool ring = o.kind == OBJECT_RING;
    // Rings and springs are numbered apart: ring, spring, ring gives Ring1, Spring1, Ring2, names
    // that FindPlacementKind reads back.
    AddEmpty(model, (ring ? "Ring" : "Spring") + std::to_string(ring ? ++rings : ++springs), at, 0.0f);
  }
}

std::string GetLayoutPathOf(const std::string& levelPath) {
  size_t slash = levelPath.find_last_of('/');
  size_t dot = levelPath.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.2/Act1" gives "v1.2/Act1.ini".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return levelPath + ".ini";
  return levelPath.substr(0, dot) + ".ini";
}
