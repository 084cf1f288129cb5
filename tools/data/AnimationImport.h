// A glTF armature and its animations made into an animation (.ani), with the
// model it poses.
//
// Each joint of the skin becomes a node, in the skin's order; each vertex goes
// to the joint that moves it most; a node's pivot is its joint's place in the
// bind pose (from the inverse bind matrices); the joints' hierarchy becomes
// chain runs of the skin list. Every glTF animation chosen (by --map, by a
// number leading its name, or by order) is sampled at its own key times, or
// at a fixed rate, into key frames of whole degrees; alike key frames are
// stored once. Speed and loop frame come from the options, from the values
// kelto-data's export keeps in the animation's extras, or from the key times.
#pragma once
#include <tiny_gltf.h>

#include <string>
#include <utility>
#include <vector>

#include "ModelImport.h"
#include "assets/Writer.h"

struct AnimationImportOptions {
  // glTF animation name -> animation number. When empty, a name that starts
  // with a number 0 to 9 takes that number, the rest the free numbers in order.
  std::vector<std::pair<std::string, int>> map;
  double rate = 0.0;  // key frames a second; 0 samples at the file's own key times
  // Speed and loop frame, by glTF animation name or animation number ("*" for all).
  std::vector<std::pair<std::string, int>> speeds;
  std::vector<std::pair<std::string, int>> loops;
  ModelImportOptions model;
};

struct AnimationImport {
  AnimationSource animation;
  ModelImport model;
  std::vector<std::string> notes;
};

// False with one line saying why: no armature, more than 36 joints, more than
// 100 key frames, more than 128 frames in an animation, more than 10
// animations, an unknown name in the options.
bool ConvertGltfAnimation(const tinygltf::Model& model, const AnimationImportOptions& options, AnimationImport* out,
                          std::string* error);

// The game's roles for the animation numbers, used to name exported
// animations ("2_Run"): a number leading a name maps it back on import.
const char* GetAnimationRole(int number);
