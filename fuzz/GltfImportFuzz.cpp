// libFuzzer target: kelto-data's glTF import path must refuse or accept any
// bytes (a .glb or .gltf text) without reading or writing out of bounds,
// whether they are made into a level, a model or an animation. Nothing is
// written; files the glTF names are never opened.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AnimationImport.h"
#include "Gltf.h"
#include "GltfScene.h"
#include "LevelImport.h"
#include "ModelImport.h"

// Keeps each input to a size a modder's file would have, so time goes into
// finding faults rather than into cutting millions of triangles.
const size_t TRIANGLE_LIMIT = 20000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinygltf::Model model;
  std::string error;
  if (!LoadGltfMemory(data, size, &model, &error)) return 0;
  LevelImportOptions levelOptions;
  levelOptions.triangleLimit = TRIANGLE_LIMIT;
  LevelImport level;
  ConvertGltfLevel(model, levelOptions, &level, &error);
  ModelImportOptions modelOptions;
  modelOptions.triangleLimit = TRIANGLE_LIMIT;
  ModelImport single;
  ConvertGltfModel(model, modelOptions, FindSceneSkin(model), &single, &error);
  AnimationImportOptions animationOptions;
  animationOptions.model.triangleLimit = TRIANGLE_LIMIT;
  AnimationImport animation;
  ConvertGltfAnimation(model, animationOptions, &animation, &error);
  return 0;
}
