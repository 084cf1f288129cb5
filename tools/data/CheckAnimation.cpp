// An animation the loader accepts, checked against the model it poses and
// against what the game plays: the loader cannot know the model, and the
// player's playback quietly passes over what does not fit.
#include <map>
#include <utility>
#include <vector>

#include "Check.h"

namespace {

// The animations the game plays, and when.
const struct {
  int number;
  const char* when;
} PLAYED_ANIMATIONS[] = {
    {0, "standing"}, {2, "running"}, {3, "waiting on the title screen"}, {4, "in the air"}, {5, "at the start"},
};

// Vertex numbers beyond the model: playback skips them, so they never move.
void CheckVertexNumbers(CheckReport* report, const Animator* animator, int nodeCount, const TMF* model,
                        const std::string& modelShown) {
  FaultGroup group{"nodes with vertex numbers beyond the model"};
  for (int n = 0; n < nodeCount; ++n) {
    const AnimationNode& node = animator->nodes[n];
    int beyond = 0, first = 0;
    for (int i = 0; i < node.vertexCount; ++i) {
      if (node.vertexIndices[i] < model->vertexCount) continue;
      if (beyond++ == 0) first = node.vertexIndices[i];
    }
    if (beyond > 0 && CountGroupFault(report, &group)) {
      ReportFault(report,
                  "node %d lists %d vertex number%s beyond the %d %s of %s (the first is %d): the game "
                  "leaves %s out, so the animation does not fit this model",
                  n, beyond, beyond == 1 ? "" : "s", model->vertexCount,
                  model->vertexCount == 1 ? "vertex" : "vertices", modelShown.c_str(), first,
                  beyond == 1 ? "it" : "them");
    }
  }
  EndFaultGroup(report, &group);
}

// A vertex listed by two nodes ends with the pose of the one posed last.
void CheckSharedVertices(CheckReport* report, const Animator* animator, int nodeCount) {
  std::map<int, int> owner;                                   // vertex -> first node listing it
  std::map<std::pair<int, int>, std::pair<int, int>> shared;  // nodes -> (vertices, first vertex)
  for (int n = 0; n < nodeCount; ++n) {
    const AnimationNode& node = animator->nodes[n];
    for (int i = 0; i < node.vertexCount; ++i) {
      auto [it, added] = owner.emplace(node.vertexIndices[i], n);
      if (added || it->second == n) continue;
      auto& entry = shared[{it->second, n}];
      if (entry.first++ == 0) entry.second = node.vertexIndices[i];
    }
  }
  FaultGroup group{"pairs of nodes sharing vertices"};
  for (const auto& [nodes, entry] : shared) {
    if (!CountGroupFault(report, &group)) continue;
    ReportFault(report,
                "node %d and node %d both list %d %s (the first is %d): only the node posed last moves "
                "%s. Give every vertex to one node.",
                nodes.first, nodes.second, entry.first, entry.first == 1 ? "vertex" : "vertices", entry.second,
                entry.first == 1 ? "it" : "them");
  }
  EndFaultGroup(report, &group);
}

// A node with vertices that the skin list never names is never posed.
void CheckSkinnedNodes(CheckReport* report, const Animator* animator, int nodeCount) {
  bool named[ANIMATION_NODE_LIMIT] = {};
  for (int i = 0; i < animator->skinListLength; ++i) {
    if (animator->skinList[i] < ANIMATION_NODE_LIMIT) named[animator->skinList[i]] = true;
  }
  for (int n = 0; n < nodeCount; ++n) {
    if (animator->nodes[n].vertexCount > 0 && !named[n]) {
      ReportFault(report, "node %d has %d vertices, but the skin list never names it, so they never move", n,
                  animator->nodes[n].vertexCount);
    }
  }
}

// What the game plays that the file leaves empty or unfilled. The game reads
// it safely, so these are notes.
void NoteEmptyPlayback(CheckReport* report, const Animator* animator, int keyFrameCount) {
  for (int a = 0; a < ANIMATION_LIMIT; ++a) {
    const AnimationEntry& entry = animator->animations[a];
    int missing = 0, first = 0;
    for (int i = 0; i < entry.frameCount; ++i) {
      if (entry.frames[i] < keyFrameCount) continue;
      if (missing++ == 0) first = i;
    }
    if (missing > 0) {
      ReportNote(report,
                 "animation %d: %d frame-list entr%s from entry %d name%s key frame %d or later, but the "
                 "file has %d key frames: %s the rest pose",
                 a, missing, missing == 1 ? "y" : "ies", first, missing == 1 ? "s" : "", keyFrameCount, keyFrameCount,
                 missing == 1 ? "it shows" : "they show");
    }
  }
  for (const auto& played : PLAYED_ANIMATIONS) {
    if (animator->animations[played.number].frameCount == 0) {
      ReportNote(report, "animation %d, which the game plays %s, has no frames: the player holds one pose then",
                 played.number, played.when);
    }
  }
}

}  // namespace

void CheckAnimationAgainstModel(CheckReport* report, const Animator* animator, const std::vector<uint8_t>& bytes,
                                const TMF* model, const std::string& modelShown) {
  // The loader accepted the file, so its counts are there and within limits.
  const int nodeCount = bytes[0];
  const int keyFrameCount = bytes[1] | bytes[2] << 8;
  if (model) CheckVertexNumbers(report, animator, nodeCount, model, modelShown);
  CheckSharedVertices(report, animator, nodeCount);
  CheckSkinnedNodes(report, animator, nodeCount);
  NoteEmptyPlayback(report, animator, keyFrameCount);
}
