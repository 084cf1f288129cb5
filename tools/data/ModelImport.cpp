/*
 * Joins the primitives of a glTF scene into one vertex list and one index list, then writes them
 * as a model file with at most one picture beside it. The conversion checks the totals before it
 * narrows any index to 16 bits, and the writer relies on those limits when it casts the counts.
 * The picture travels between the two steps as its original file bytes, and becomes a PNG only on
 * writing.
 */
#include "ModelImport.h"

#include "Gltf.h"
#include "GltfScene.h"
#include "LevelImport.h"
#include "Wording.h"
#include "assets/Writer.h"

bool ConvertGltfModel(const tinygltf::Model& model, const ModelImportOptions& options, int skin, ModelImport* out,
                      std::string* error) {
  *out = ModelImport();
  SceneOptions sceneOptions;
  sceneOptions.creaseDegrees = options.creaseDegrees;
  sceneOptions.triangleLimit = options.triangleLimit;
  sceneOptions.bindPose = true;
  sceneOptions.skin = skin;
  std::vector<ScenePrimitive> primitives;
  if (!CollectScenePrimitives(model, sceneOptions, &primitives, &out->notes, error)) return false;
  size_t vertexCount = 0, indexCount = 0;
  for (const ScenePrimitive& p : primitives) vertexCount += p.vertices.size(), indexCount += p.indices.size();
  if (indexCount == 0) {
    *error = model.meshes.empty() ? "the file holds no meshes" : "the scene holds no triangles to make a model of";
    return false;
  }
  // Every merged vertex must be reachable by a 16-bit index, and the count itself is stored in 16
  // bits.
  if (vertexCount > 65535) {
    *error = "the model has " + FormatCount(vertexCount) + " vertices; a model holds at most 65,535";
    return false;
  }
  // The index count is stored in 16 bits too: 65,535 / 3 = 21,845 triangles.
  if (indexCount > 65535) {
    *error = "the model has " + FormatCount(indexCount / 3) + " triangles; a model holds at most 21,845";
    return false;
  }
  int firstPicture = -1;
  int otherPictures = 0;
  for (const ScenePrimitive& p : primitives) {
    // Each primitive numbers its vertices from 0; after 100 earlier vertices, its index 5 becomes
    // 105.
    uint16_t base = uint16_t(out->vertices.size());
    out->vertices.insert(out->vertices.end(), p.vertices.begin(), p.vertices.end());
    for (uint32_t index : p.indices) out->indices.push_back(uint16_t(base + index));
    if (skin >= 0) out->joints.insert(out->joints.end(), p.joints.begin(), p.joints.end());
    int image;
    if (!FindMaterialPicture(model, p.material, &image, error)) return false;
    if (image >= 0 && firstPicture < 0)
      firstPicture = image;
    else if (image >= 0 && image != firstPicture)
      ++otherPictures;
  }
  if (firstPicture >= 0) {
    GetGltfPictureBytes(model, firstPicture, &out->picture);
    // FindMaterialPicture has let through only PNG or JPEG, so two letters of the PNG signature
    // tell them apart.
    out->pictureIsPng = out->picture.size() >= 4 && out->picture[1] == 'P' && out->picture[2] == 'N';
    if (otherPictures)
      out->notes.push_back("the game draws a model with one picture; the other pictures were left out, " +
                           DescribePicture(model, firstPicture) + " was kept");
  }
  return true;
}

bool WriteModelImport(const ModelImport& model, const std::string& path, std::string* pictureWritten,
                      std::string* error) {
  TMF tmf = {};
  tmf.vertices = const_cast<VertexNormal*>(model.vertices.data());
  tmf.vertexCount = uint16_t(model.vertices.size());
  tmf.indices = const_cast<uint16_t*>(model.indices.data());
  tmf.indexCount = uint16_t(model.indices.size());
  if (!WriteModelFile(&tmf, path.c_str())) {
    *error = "cannot write " + path;
    return false;
  }
  // Stays empty when the model has no picture.
  pictureWritten->clear();
  if (model.picture.empty()) return true;
  std::string picture = path;
  size_t dot = picture.find_last_of('.');
  // For a bare file name the search gives npos, and adding 1 wraps to 0. A dot that opens the file
  // name is no extension: ".tmf" gives ".tmf.png".
  if (dot != std::string::npos && dot > picture.find_last_of('/') + 1) picture.erase(dot);
  picture += ".png";
  // The model file is already written if this fails.
  if (!WritePictureAsPng(model.picture, model.pictureIsPng, picture, error)) return false;
  *pictureWritten = picture;
  return true;
}
