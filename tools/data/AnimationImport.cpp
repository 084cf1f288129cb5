/*
 * Turns the animations of a skinned glTF model into the game's form: nodes with pivots, a skin
 * list, and numbered animations that share one pool of key frames. The skin gives the nodes and
 * their order, and each animation is read into tracks, sampled at chosen times and posed joint by
 * joint. A pose is a list of whole-degree angles, three a joint, which doubles as the key for
 * finding poses already stored. The model has to be converted before the nodes, because its
 * vertices tell which joint they belong to. The first failure stops the conversion with one line
 * in the error text.
 */
#include "AnimationImport.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Gltf.h"
#include "GltfScene.h"
#include "NodeRotation.h"
#include "Wording.h"

namespace {

const double PI = 3.14159265358979323846;
// A key frame of the game lasts 240 timer steps; the timer gains the speed
// every game frame, at 60 frames a second: speed = 4 / seconds per key frame.
const double SPEED_SECONDS = 4.0;
const int DEFAULT_SPEED = 24;  // for an animation of one key frame: the blend into it takes 10 game frames

// Indexed by animation number; a null marks a number that has no role name.
const char* const ROLES[ANIMATION_LIMIT] = {"Stand", nullptr, "Run",   "Wait",  "Roll",
                                            "Start", nullptr, nullptr, nullptr, nullptr};

enum TrackPath { TRACK_TRANSLATION, TRACK_ROTATION, TRACK_SCALE };
enum TrackBlend { BLEND_LINEAR, BLEND_STEP, BLEND_CUBIC };

// One animated property of one node.
struct Track {
  // Index into the model's nodes, checked by ReadTracks so that later code can index with it
  // directly.
  int node;
  TrackPath path;
  TrackBlend blend;
  int width;  // 3 or 4 values a key
  // In seconds, at least one, and never going backwards once ReadTracks has accepted the track;
  // SampleTrack's search depends on that order.
  std::vector<float> times;
  std::vector<float> values;  // per key (for cubic splines: in-tangent, value, out-tangent)
};

// Appends one track for each channel that moves, turns or scales a node. On false the list may
// already hold some tracks, so the caller must drop it.
bool ReadTracks(const tinygltf::Model& model, int animationIndex, std::vector<Track>* tracks, std::string* error) {
  const tinygltf::Animation& animation = model.animations[animationIndex];
  std::string where = DescribeGltfObject("animation", animationIndex, animation.name);
  for (const tinygltf::AnimationChannel& channel : animation.channels) {
    Track track;
    if (channel.target_path == "translation")
      track.path = TRACK_TRANSLATION;
    else if (channel.target_path == "rotation")
      track.path = TRACK_ROTATION;
    else if (channel.target_path == "scale")
      track.path = TRACK_SCALE;
    else
      continue;  // shape-key weights do not move joints
    // glTF indices are plain integers, with -1 for absent ones, so both ends of the range are
    // tested before anything is indexed.
    if (channel.target_node < 0 || size_t(channel.target_node) >= model.nodes.size() || channel.sampler < 0 ||
        size_t(channel.sampler) >= animation.samplers.size()) {
      *error = where + " names a node or sampler that does not exist";
      return false;
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
    track.node = channel.target_node;
    track.width = track.path == TRACK_ROTATION ? 4 : 3;
    // An interpolation name other than these two is treated as linear, which is also glTF's
    // default.
    track.blend = sampler.interpolation == "STEP"          ? BLEND_STEP
                  : sampler.interpolation == "CUBICSPLINE" ? BLEND_CUBIC
                                                           : BLEND_LINEAR;
    if (!ReadAccessorFloats(model, sampler.input, 1, &track.times, error) ||
        !ReadAccessorFloats(model, sampler.output, track.width, &track.values, error)) {
      *error = where + ": " + *error;
      return false;
    }
    // A cubic key stores an in-tangent, a value and an out-tangent. A cubic rotation thus has 4 *
    // 3 = 12 floats a key, and 5 keys must come with exactly 60.
    size_t perKey = size_t(track.width) * (track.blend == BLEND_CUBIC ? 3 : 1);
    if (track.times.empty() || track.values.size() != track.times.size() * perKey) {
      *error = where + ": a channel's key times and values do not match";
      return false;
    }
    // Equal neighbouring times are let through; SampleTrack copes with the zero span between them.
    for (size_t k = 1; k < track.times.size(); ++k) {
      if (track.times[k] < track.times[k - 1]) {
        *error = where + ": its key times go backwards";
        return false;
      }
    }
    tracks->push_back(std::move(track));
  }
  return true;
}

// The track's value at time t.
void SampleTrack(const Track& track, double t, double out[4]) {
  const size_t keys = track.times.size();
  const int w = track.width;
  // For a cubic rotation the stride is 12: floats 0 to 3 are the in-tangent, 4 to 7 the value and
  // 8 to 11 the out-tangent.
  const size_t stride = track.blend == BLEND_CUBIC ? 3 * w : w;
  const size_t valueAt = track.blend == BLEND_CUBIC ? w : 0;  // the value sits between the tangents
  auto value = [&](size_t key, int c) { return double(track.values[key * stride + valueAt + c]); };
  // Outside its keys a track holds its end value. This matters because the sample times span all
  // tracks of the animation, and one track may start later or end sooner than another.
  if (t <= track.times[0] || keys == 1) {
    for (int c = 0; c < w; ++c) out[c] = value(0, c);
    return;
  }
  if (t >= track.times[keys - 1]) {
    for (int c = 0; c < w; ++c) out[c] = value(keys - 1, c);
    return;
  }
  // Finds the last key at or before t. With keys at 0, 0.5 and 1 and t = 0.6, upper_bound gives
  // index 2, so k becomes 1 and u is 0.2.
  size_t k = size_t(std::upper_bound(track.times.begin(), track.times.end(), float(t)) - track.times.begin());
  k = k == 0 ? 0 : k - 1;
  // Rounding t to float can lift it onto the last key, which would leave no key k + 1 to blend
  // towards.
  if (k + 1 >= keys) k = keys - 2;
  double t0 = track.times[k], t1 = track.times[k + 1], span = t1 - t0;
  double u = span > 0.0 ? (t - t0) / span : 0.0;
  if (track.blend == BLEND_STEP) {
    for (int c = 0; c < w; ++c) out[c] = value(k, c);
    return;
  }
  if (track.blend == BLEND_CUBIC) {
    // Cubic Hermite blend. The tangents are slopes per second, so the span turns them into changes
    // over this stretch. At u = 0 the weights leave just the value of key k, at u = 1 just that of
    // key k + 1.
    double u2 = u * u, u3 = u2 * u;
    for (int c = 0; c < w; ++c) {
      double outTangent = track.values[k * stride + 2 * w + c], inTangent = track.values[(k + 1) * stride + c];
      out[c] = (2 * u3 - 3 * u2 + 1) * value(k, c) + (u3 - 2 * u2 + u) * span * outTangent +
               (-2 * u3 + 3 * u2) * value(k + 1, c) + (u3 - u2) * span * inTangent;
    }
  } else if (track.path == TRACK_ROTATION) {
    // Spherical interpolation, the short way round.
    double a[4], b[4], dot = 0.0;
    for (int c = 0; c < 4; ++c) a[c] = value(k, c), b[c] = value(k + 1, c), dot += a[c] * b[c];
    // A quaternion and its negative are the same turn. Flipping one when the dot product is
    // negative picks the shorter of the two arcs.
    if (dot < 0.0) {
      dot = -dot;
      for (double& v : b) v = -v;
    }
    double wa = 1.0 - u, wb = u;
    // For nearly equal turns the sine nears zero and the division would lose precision, so the
    // plain linear weights stay. The limit of 0.9995 is an angle of about 1.8 degrees between the
    // quaternions.
    if (dot < 0.9995) {
      double angle = std::acos(std::fmin(dot, 1.0)), s = std::sin(angle);
      wa = std::sin((1.0 - u) * angle) / s, wb = std::sin(u * angle) / s;
    }
    for (int c = 0; c < 4; ++c) out[c] = wa * a[c] + wb * b[c];
  } else {
    for (int c = 0; c < w; ++c) out[c] = value(k, c) + (value(k + 1, c) - value(k, c)) * u;
  }
}

// The node's transform at a time: its own translation, rotation and scale,
// each replaced by the animation's value where a track moves it.
GltfMatrix GetAnimatedNodeMatrix(const tinygltf::Node& node, const std::vector<const Track*>& nodeTracks, double t) {
  // A node without tracks may give its transform as a matrix. glTF allows an animated node only
  // separate translation, rotation and scale, which is why the code below reads just those.
  if (nodeTracks.empty()) return GetNodeMatrix(node);
  double translation[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1}, scale[3] = {1, 1, 1};
  if (node.translation.size() == 3) std::copy(node.translation.begin(), node.translation.end(), translation);
  if (node.rotation.size() == 4) std::copy(node.rotation.begin(), node.rotation.end(), rotation);
  if (node.scale.size() == 3) std::copy(node.scale.begin(), node.scale.end(), scale);
  // If two tracks move the same property, the later one in the list wins.
  for (const Track* track : nodeTracks) {
    double value[4];
    SampleTrack(*track, t, value);
    double* target = track->path == TRACK_TRANSLATION ? translation : track->path == TRACK_ROTATION ? rotation : scale;
    std::copy(value, value + track->width, target);
  }
  return ComposeGltfMatrix(translation, rotation, scale);
}

// The numbers a name starts with, or -1: "2_Run" gives 2.
int FindLeadingNumber(const std::string& name) {
  size_t i = 0;
  int number = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 1000) number = number * 10 + (name[i++] - '0');
  // The loop stops once the number reaches 1000, so a digit still waiting means the number is too
  // long: "12345" gives -1. A result may still be above 9, and callers test the range themselves.
  if (i == 0 || (i < name.size() && name[i] >= '0' && name[i] <= '9')) return -1;
  return number;
}

// An option's value for an animation, by its glTF name, its number or "*".
bool FindOptionFor(const std::vector<std::pair<std::string, int>>& options, const std::string& name, int number,
                   int* value) {
  bool found = false;
  // The search runs on after a match, so the last fitting option wins: "*" = 20 followed by "Run"
  // = 30 gives Run 30, while the other order gives it 20. With no match, value is left as it was.
  for (const auto& option : options) {
    if (option.first == "*" || option.first == name || option.first == std::to_string(number)) {
      *value = option.second;
      found = true;
    }
  }
  return found;
}

// Reads a number from 0 to 255, cutting off any fraction. A missing key, another type, NaN or a
// number out of range gives false and leaves value untouched.
bool FindExtra(const tinygltf::Value& extras, const char* key, int* value) {
  if (!extras.IsObject() || !extras.Has(key)) return false;
  const tinygltf::Value& v = extras.Get(key);
  if (!v.IsNumber()) return false;
  double d = v.GetNumberAsDouble();
  if (!(d >= 0.0 && d <= 255.0)) return false;
  *value = int(d);
  return true;
}

// Which glTF animation plays as which number.
bool ChooseAnimations(const tinygltf::Model& model, const AnimationImportOptions& options, std::vector<int>* numberOf,
                      std::vector<std::string>* notes, std::string* error) {
  const size_t count = model.animations.size();
  // -1 marks an animation that is left out; the conversion skips it.
  numberOf->assign(count, -1);
  bool taken[ANIMATION_LIMIT] = {};
  if (!options.map.empty()) {
    for (const auto& entry : options.map) {
      // If several animations share the name, the first one is meant.
      size_t a = 0;
      while (a < count && model.animations[a].name != entry.first) ++a;
      if (a == count) {
        std::string names;
        for (const tinygltf::Animation& animation : model.animations)
          names += (names.empty() ? "" : ", ") + (animation.name.empty() ? std::string("(no name)") : animation.name);
        *error = "--map names the animation '" + entry.first +
                 "', which the file does not have (it has: " + (names.empty() ? std::string("none") : names) + ")";
        return false;
      }
      // The range is tested first, since taken has room only for the valid numbers.
      if (entry.second < 0 || entry.second >= ANIMATION_LIMIT || taken[entry.second]) {
        *error = "--map gives animation number " + std::to_string(entry.second) + " twice, or it is not 0 to 9";
        return false;
      }
      (*numberOf)[a] = entry.second;
      taken[entry.second] = true;
    }
    size_t left = 0;
    for (int n : *numberOf) left += n < 0;
    if (left) notes->push_back(std::to_string(left) + " animations not named by --map were left out");
    return true;
  }
  // Leading numbers are handed out in a pass of their own, so that an unnumbered animation cannot
  // take one first. For "Walk", "0_Stand" and "0_Idle", this pass gives 0_Stand number 0; the next
  // gives Walk 1 and 0_Idle 2, as 0 is gone.
  for (size_t a = 0; a < count; ++a) {
    int wanted = FindLeadingNumber(model.animations[a].name);
    if (wanted >= 0 && wanted < ANIMATION_LIMIT && !taken[wanted]) (*numberOf)[a] = wanted, taken[wanted] = true;
  }
  for (size_t a = 0; a < count; ++a) {
    if ((*numberOf)[a] >= 0) continue;
    int free = 0;
    while (free < ANIMATION_LIMIT && taken[free]) ++free;
    // Every number is taken, so the file holds more animations than there are numbers.
    if (free == ANIMATION_LIMIT) {
      *error = "the file has " + std::to_string(count) +
               " animations; the game holds at most 10: choose which with --map Name=0,Other=2";
      return false;
    }
    (*numberOf)[a] = free;
    taken[free] = true;
  }
  return true;
}

// The times at which an animation is sampled: its own key times, or every
// 1/rate seconds from its first key to its last.
bool FindSampleTimes(const std::vector<Track>& tracks, double rate, const std::string& where,
                     std::vector<double>* times, bool* uneven, std::string* error) {
  times->clear();
  *uneven = false;
  std::vector<double> all;
  for (const Track& track : tracks) all.insert(all.end(), track.times.begin(), track.times.end());
  std::sort(all.begin(), all.end());
  // An animation without usable tracks still gets one sample, which shows the nodes' own
  // transforms.
  if (all.empty()) {
    times->push_back(0.0);
    return true;
  }
  if (rate > 0.0) {
    // The small addend keeps a last sample that rounding would lose: 1 s at 30 a second may come
    // out as 29.9999999 and must count as 30 steps. Steps are one fewer than samples, so these
    // make 31 key frames, and the test below is a strict "less than".
    double steps = std::floor((all.back() - all.front()) * rate + 1e-6);
    if (!(steps < ANIMATION_FRAME_LIMIT)) {
      *error = where + " lasts " + FormatNumber(all.back() - all.front()) + " s, more than 128 key frames at " +
               FormatNumber(rate) + " a second, the most an animation plays: lower --rate";
      return false;
    }
    // Times are computed from k rather than summed, so rounding errors do not build up. If the
    // length is no whole number of steps, the last key itself is not sampled.
    for (int k = 0; k <= int(steps); ++k) times->push_back(all.front() + k / rate);
    return true;
  }
  // Tracks often share key times that differ only by rounding, so times within 10 microseconds of
  // the last kept one are merged. This also keeps the step between samples above zero, which the
  // speed is divided by.
  for (double t : all)
    if (times->empty() || t - times->back() > 1e-5) times->push_back(t);
  if (times->size() > ANIMATION_FRAME_LIMIT) {
    *error = where + " has " + std::to_string(times->size()) +
             " key times; an animation plays at most 128 key frames: sample it with --rate N (key frames a second)";
    return false;
  }
  // The average spacing, from which the conversion also derives the speed. Keys at 0, 0.1 and 0.3
  // average 0.15 and are marked uneven; a deviation of up to a thousandth of the step passes.
  double step = times->size() > 1 ? (times->back() - times->front()) / double(times->size() - 1) : 0.0;
  for (size_t k = 1; k < times->size(); ++k)
    if (std::fabs((*times)[k] - (*times)[k - 1] - step) > 1e-3 * std::fmax(step, 1e-3)) *uneven = true;
  return true;
}

}  // namespace

// Null means either a number out of range or a number without a role name.
const char* GetAnimationRole(int number) { return number >= 0 && number < ANIMATION_LIMIT ? ROLES[number] : nullptr; }

// Clears out first, then fills it as it goes, so after false it may hold part of a result and must
// not be used.
bool ConvertGltfAnimation(const tinygltf::Model& model, const AnimationImportOptions& options, AnimationImport* out,
                          std::string* error) {
  *out = AnimationImport();
  int skinIndex = FindSceneSkin(model);
  if (skinIndex < 0) {
    *error = model.meshes.empty() ? "the file holds no meshes"
                                  : "the file has no armature with a mesh bound to it (a glTF skin)";
    return false;
  }
  const tinygltf::Skin& skin = model.skins[skinIndex];
  const int jointCount = int(skin.joints.size());
  // Every joint becomes one node, so the node limit applies to the whole skin, including joints
  // that no vertex follows.
  if (jointCount == 0 || jointCount > ANIMATION_NODE_LIMIT) {
    *error = "the armature has " + std::to_string(jointCount) + " bones; the game animates 1 to 36 nodes";
    return false;
  }
  if (!ConvertGltfModel(model, options.model, skinIndex, &out->model, error)) return false;
  out->notes = out->model.notes;
  if (model.animations.empty()) {
    *error = "the file holds no animations";
    return false;
  }
  std::vector<int> parents;
  if (!FindNodeParents(model, &parents, error)) return false;

  // Joints: their parent joints, bind poses and pivots.
  std::vector<int> slotOfNode(model.nodes.size(), -1);
  // Maps a node index to its place in the skin; -1 marks nodes that are not joints.
  for (int j = 0; j < jointCount; ++j) slotOfNode[skin.joints[j]] = j;
  std::vector<int> parentJoint(jointCount, -1);
  // A joint's parent node need not be a joint itself. The climb passes over such nodes to the
  // nearest joint above, and -1 marks a root.
  for (int j = 0; j < jointCount; ++j) {
    int p = parents[skin.joints[j]];
    while (p >= 0 && slotOfNode[p] < 0) p = parents[p];
    parentJoint[j] = p >= 0 ? slotOfNode[p] : -1;
  }
  // glTF lets a skin omit these matrices, and identity is then the rule.
  std::vector<GltfMatrix> inverseBind(jointCount, IdentityGltfMatrix());
  if (skin.inverseBindMatrices >= 0) {
    std::vector<float> matrices;
    if (!ReadAccessorFloats(model, skin.inverseBindMatrices, 16, &matrices, error)) {
      *error = "the armature's bind pose: " + *error;
      return false;
    }
    // Extra matrices are tolerated; only a shortage would make the copy below read past the end.
    if (matrices.size() < size_t(jointCount) * 16) {
      *error = "the armature's bind pose lists fewer bones than the armature has";
      return false;
    }
    for (int j = 0; j < jointCount; ++j)
      for (int k = 0; k < 16; ++k) inverseBind[j].m[k] = matrices[j * 16 + k];
  }
  AnimationSource& animation = out->animation;
  animation.nodes.resize(jointCount);
  // Undoing the inverse bind matrix gives the joint's place in the bind pose. The matrices are
  // stored by columns, so the translation sits in elements 12 to 14.
  for (int j = 0; j < jointCount; ++j) {
    GltfMatrix bind;
    if (!InvertGltfMatrix(inverseBind[j], &bind)) {
      *error = "the bind pose of bone " + std::to_string(j) + " cannot be undone (its matrix is flat)";
      return false;
    }
    AnimationNodeSource& node = animation.nodes[j];
    node.name = model.nodes[skin.joints[j]].name.substr(0, 255);
    for (int k = 0; k < 3; ++k) node.pivot[k] = float(bind.m[12 + k]);
    ConvertAxes(node.pivot);
  }
  // A vertex with a negative joint number belongs to no node and is passed over.
  for (size_t v = 0; v < out->model.joints.size(); ++v)
    if (out->model.joints[v] >= 0) animation.nodes[out->model.joints[v]].vertices.push_back(uint16_t(v));

  // The skin list: single roots first, then one chain run from each leaf up to its root.
  std::vector<int> children(jointCount, 0);
  // Counts direct child joints: a joint with none is a leaf, and one with neither child nor parent
  // stands alone in the skin list.
  for (int j = 0; j < jointCount; ++j)
    if (parentJoint[j] >= 0) ++children[parentJoint[j]];
  for (int j = 0; j < jointCount; ++j)
    if (parentJoint[j] < 0 && children[j] == 0) animation.skinList.push_back(uint8_t(j));
  bool chains = false;
  // Example: joint 1 hangs on root 0, joints 2 and 3 hang on 1, and 4 stands alone. The list
  // becomes 4, mark, 2, 1, 0, mark, 3, 1, 0, mark. Joints shared by several chains are repeated in
  // each.
  for (int j = 0; j < jointCount; ++j) {
    if (children[j] != 0 || parentJoint[j] < 0) continue;
    // Only the first chain needs an opening mark; later ones follow the mark that closed the chain
    // before.
    if (!chains) animation.skinList.push_back(SKIN_CHAIN_MODE);
    chains = true;
    for (int n = j; n >= 0; n = parentJoint[n]) animation.skinList.push_back(uint8_t(n));
    animation.skinList.push_back(SKIN_CHAIN_MODE);
  }

  std::vector<int> numberOf;
  if (!ChooseAnimations(model, options, &numberOf, &out->notes, error)) return false;
  // Shared by all animations, so a pose that returns in another animation reuses its number. Each
  // number is the pose's position in poses, and the two must grow together.
  std::map<std::vector<int>, uint16_t> keyFrames;  // pose -> key-frame number
  std::vector<std::vector<int>> poses;
  int highest = -1;
  for (int n : numberOf) highest = std::max(highest, n);
  animation.animations.assign(highest + 1, AnimationEntrySource());
  // Tells the entries that got an animation from the gaps below the highest number, which are
  // filled in at the end.
  std::vector<char> filled(highest + 1, 0);
  for (size_t a = 0; a < model.animations.size(); ++a) {
    if (numberOf[a] < 0) continue;
    const tinygltf::Animation& gltfAnimation = model.animations[a];
    const int number = numberOf[a];
    std::string where = DescribeGltfObject("animation", int(a), gltfAnimation.name);
    std::vector<Track> tracks;
    if (!ReadTracks(model, int(a), &tracks, error)) return false;
    std::vector<double> times;
    bool uneven;
    if (!FindSampleTimes(tracks, options.rate, where, &times, &uneven, error)) return false;
    if (uneven) out->notes.push_back(where + " has unevenly spaced keys; the game plays its key frames evenly");
    // Groups the tracks by node. The pointers lead into tracks, which must not grow or move while
    // they are in use.
    std::vector<std::vector<const Track*>> tracksOf(model.nodes.size());
    for (const Track& track : tracks) tracksOf[track.node].push_back(&track);

    AnimationEntrySource& entry = animation.animations[number];
    filled[number] = 1;
    // "2_Run" names animation 2 "Run", as the game's files name it.
    std::string name = gltfAnimation.name;
    // The number is cut off only if the animation really got it: "2_Run" as number 2 becomes
    // "Run", but keeps its full name when --map makes it 5. One underscore or space after the
    // digits goes too.
    if (FindLeadingNumber(name) == number) {
      size_t digits = name.find_first_not_of("0123456789");
      name = digits == std::string::npos ? "" : name.substr(digits + (name[digits] == '_' || name[digits] == ' '));
    }
    entry.name = name.substr(0, 255);
    for (double t : times) {
      // Every joint's world transform at t, then its turn relative to its parent joint.
      std::vector<GltfMatrix> world(model.nodes.size());
      // World matrices hold for one sample time only, so the cache starts empty for each t.
      std::vector<char> known(model.nodes.size(), 0);
      // Climbs to the nearest ancestor already known, then multiplies from the top down, so a
      // parent's matrix is ready before its child needs it. Nodes that are not joints count as
      // well, since they may carry the armature. The climb ends only because parents holds no
      // loops.
      auto worldOf = [&](int node) {
        std::vector<int> chain;
        for (int n = node; n >= 0 && !known[n]; n = parents[n]) chain.push_back(n);
        for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
          GltfMatrix local = GetAnimatedNodeMatrix(model.nodes[*n], tracksOf[*n], t);
          world[*n] = parents[*n] >= 0 ? MultiplyGltfMatrix(world[parents[*n]], local) : local;
          known[*n] = 1;
        }
        return world[node];
      };
      std::vector<GltfMatrix> skinning(jointCount);
      // How the joint has moved from its bind pose. A joint standing exactly in its bind pose
      // gives the identity, and so no turn.
      for (int j = 0; j < jointCount; ++j) skinning[j] = MultiplyGltfMatrix(worldOf(skin.joints[j]), inverseBind[j]);
      std::vector<int> pose(size_t(jointCount) * 3);
      for (int j = 0; j < jointCount; ++j) {
        GltfMatrix turn = skinning[j];
        GltfMatrix parentInverse;
        // Takes the parent's movement out, leaving the joint's own turn: with the parent turned 30
        // degrees and the joint 50 about the same axis, 20 remain. If the parent's matrix cannot
        // be inverted, the joint's whole turn is kept, as for a root.
        if (parentJoint[j] >= 0 && InvertGltfMatrix(skinning[parentJoint[j]], &parentInverse))
          turn = MultiplyGltfMatrix(parentInverse, skinning[j]);
        double rotation[9];
        // Switches from the column order of the glTF matrix to row order.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) rotation[r * 3 + c] = turn.m[c * 4 + r];
        // Scaled nodes leave their scale in these nine numbers, so this must come before the
        // angles are taken.
        OrthonormaliseRotation(rotation);
        ConvertRotationAxes(rotation);
        double angles[3];
        FindNodeAngles(rotation, &angles[0], &angles[1], &angles[2]);
        // Rounding to whole degrees is also what lets nearly equal poses match in the lookup
        // below: 12.4 and 11.6 both become 12.
        for (int k = 0; k < 3; ++k) pose[j * 3 + k] = int(std::lround(angles[k] * 180.0 / PI));
      }
      auto found = keyFrames.find(pose);
      if (found == keyFrames.end()) {
        // Only a new pose can break the limit; repeats cost nothing here, though they still count
        // as frames of their animation.
        if (poses.size() >= ANIMATION_KEYFRAME_LIMIT) {
          *error =
              "the animations need more than 100 different key frames, the most the game holds: "
              "sample them less often with --rate N (key frames a second) or choose fewer with --map";
          return false;
        }
        // The number is the size of poses before the pose is added, hence this order.
        found = keyFrames.emplace(pose, uint16_t(poses.size())).first;
        poses.push_back(pose);
      }
      entry.frames.push_back(found->second);
    }

    int speed = DEFAULT_SPEED, loop = 0;
    double step = 0.0;
    if (times.size() > 1) {
      step = (times.back() - times.front()) / double(times.size() - 1);
      // Samples 0.5 s apart give 4 / 0.5 = 8. The speed is stored in one byte: steps of 0.01 s
      // would need 400 and are held at 255, and very long steps are held at 1.
      speed = int(std::lround(std::fmin(std::fmax(SPEED_SECONDS / step, 1.0), 255.0)));
    }
    // kelto-data's export keeps the game's speed and loop frame. They hold
    // while the keys are the exported ones; once a program has sampled the
    // animation anew, the loop frame is found again at the same time.
    int keptSpeed, keptLoop, keptKeys;
    // The three numbers are set only if all lookups succeed, so they may be read only when kept is
    // true.
    bool kept = FindExtra(gltfAnimation.extras, "speed", &keptSpeed) &&
                FindExtra(gltfAnimation.extras, "loopFrame", &keptLoop) &&
                FindExtra(gltfAnimation.extras, "keyFrames", &keptKeys);
    if (kept && size_t(keptKeys) == times.size()) {
      speed = keptSpeed, loop = keptLoop;
    } else if (kept && step > 0.0 && keptSpeed > 0) {
      // Exported speed 8 means 0.5 s a key frame, so loop frame 2 lies at 1 s; with new samples
      // every 0.1 s that is frame 10. The speed stays the one derived from the new step.
      loop = int(std::lround(keptLoop * (SPEED_SECONDS / keptSpeed) / step));
      // Rounding, or a shortened animation, could put the frame past the end.
      loop = std::min(loop, int(times.size()) - 1);
    }
    int value;
    // Options come last, so they override both the derived and the exported values.
    if (FindOptionFor(options.speeds, gltfAnimation.name, number, &value)) speed = value;
    if (FindOptionFor(options.loops, gltfAnimation.name, number, &value)) loop = value;
    // Catches loop frames from the options as well as kept ones. There is at least one frame, so
    // the subtraction in the message cannot wrap.
    if (loop < 0 || size_t(loop) >= entry.frames.size()) {
      *error = "the loop frame " + std::to_string(loop) + " of " + where + " is past its last key frame (" +
               std::to_string(entry.frames.size() - 1) + ")";
      return false;
    }
    entry.speed = uint8_t(speed);
    entry.loopFrame = uint8_t(loop);
  }

  // Numbers between the ones given still need a valid entry: the first pose.
  std::string fillers;
  // Animations numbered 0 and 3 leave 1 and 2 to be filled. Key frame 0 exists by now, because at
  // least one animation has been sampled.
  for (int n = 0; n <= highest; ++n) {
    if (filled[n]) continue;
    AnimationEntrySource& entry = animation.animations[n];
    entry.frames.assign(1, 0);
    entry.speed = DEFAULT_SPEED;
    fillers += (fillers.empty() ? "" : ", ") + std::to_string(n);
  }
  if (!fillers.empty())
    out->notes.push_back("animation numbers " + fillers + " are not in the file: each holds the first key frame");
  animation.keyFrameCount = uint16_t(poses.size());
  // Regroups the angles from pose by pose to node by node: in a node's list, key frame f has its
  // three angles at f * 3.
  for (int j = 0; j < jointCount; ++j) {
    std::vector<int>& angles = animation.nodes[j].angles;
    for (const std::vector<int>& pose : poses)
      angles.insert(angles.end(), pose.begin() + j * 3, pose.begin() + j * 3 + 3);
  }
  return true;
}
