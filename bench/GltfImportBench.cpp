// Importing a large glTF level with kelto-data: a 1,000,000-triangle
// heightfield in two textured meshes, read from a .glb on disk, cut at the
// cell borders (its 5-unit quads are offset so that every tenth column and
// row of them crosses one) and written as a level with its two pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Gltf.h"
#include "LevelImport.h"
#include "RunFolder.h"

namespace {

// Each half becomes 250 rows of 1000 quads, which is 500,000 triangles.
const int QUADS_X = 1000, QUADS_Z = 500;  // 1,000,000 triangles
const float STEP = 5.0f;
// Vertices lie 2.5 units off the multiples of 50. Quad 9 along x spans -2452.5 to -2447.5, so a
// border at -2450 cuts it through the middle.
const float START_X = -2497.5f, START_Z = -1247.5f;

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> ReadPicture(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Embeds the PNG in the model and links material to texture to image to buffer view. Each link is
// an index, taken as size minus one right after the push, so nothing may be pushed to the same
// list in between.
int AddPictureMaterial(tinygltf::Model* model, const std::vector<uint8_t>& png) {
  tinygltf::Image image;
  // glTF requires the type here, because an image held in a buffer view has no file name to tell
  // it from.
  image.mimeType = "image/png";
  image.bufferView = AddGltfBufferView(model, png.data(), png.size(), 0);
  model->images.push_back(image);
  tinygltf::Texture texture;
  texture.source = int(model->images.size() - 1);
  model->textures.push_back(texture);
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorTexture.index = int(model->textures.size() - 1);
  model->materials.push_back(material);
  return int(model->materials.size() - 1);
}

// Rolling ground in two halves along z, each its own mesh and picture.
tinygltf::Model MakeLargeLevel(const std::vector<uint8_t> pictures[2]) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.scenes.emplace_back();
  model.defaultScene = 0;
  auto height = [](float x, float z) { return 6.0f * std::sin(x * 0.013f) * std::cos(z * 0.011f); };
  for (int half = 0; half < 2; ++half) {
    // Both halves include their border row: j = 250 of the first and j = 0 of the second both give
    // z = 2.5, so the meshes meet without a gap.
    int rows = QUADS_Z / 2, firstRow = half * rows;
    std::vector<float> positions, normals, uvs;
    for (int j = 0; j <= rows; ++j) {
      for (int i = 0; i <= QUADS_X; ++i) {
        float x = START_X + STEP * i, z = START_Z + STEP * (firstRow + j);
        float y = height(x, z);
        // Height differences taken across exactly one unit are already slopes, so (-dx, 1, -dz)
        // only needs dividing by its length to be the normal.
        float dx = height(x + 0.5f, z) - height(x - 0.5f, z), dz = height(x, z + 0.5f) - height(x, z - 0.5f);
        float length = std::sqrt(dx * dx + 1.0f + dz * dz);
        positions.insert(positions.end(), {x, y, z});
        normals.insert(normals.end(), {-dx / length, 1.0f / length, -dz / length});
        // The picture repeats every 50 units. The coordinates run far outside 0 to 1 and below
        // zero, which relies on glTF's default repeat wrapping.
        uvs.insert(uvs.end(), {x / 50.0f, z / 50.0f});
      }
    }
    // A half has 1001 x 251 = 251,251 vertices, too many for 16-bit indices.
    std::vector<uint32_t> indices;
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < QUADS_X; ++i) {
        // A vertex row is QUADS_X + 1 long. The first quad has a = 0, b = 1, c = 1001, d = 1002,
        // giving triangles 0, 1001, 1002 and 0, 1002, 1, both wound to face up.
        uint32_t a = uint32_t(j * (QUADS_X + 1) + i), b = a + 1, c = a + QUADS_X + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, d, a, d, b});
      }
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = AddPictureMaterial(&model, pictures[half]);
    primitive.attributes["POSITION"] = AddGltfPositions(&model, positions);
    primitive.attributes["NORMAL"] = AddGltfAccessor(&model, normals.data(), normals.size() / 3,
                                                     TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 0);
    primitive.attributes["TEXCOORD_0"] =
        AddGltfAccessor(&model, uvs.data(), uvs.size() / 2, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 0);
    primitive.indices = AddGltfAccessor(&model, indices.data(), indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                        TINYGLTF_TYPE_SCALAR, 0);
    tinygltf::Mesh mesh;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    tinygltf::Node node;
    node.mesh = int(model.meshes.size() - 1);
    model.nodes.push_back(node);
    // A node is drawn only if the scene reaches it, so listing it in the model alone is not
    // enough.
    model.scenes[0].nodes.push_back(int(model.nodes.size() - 1));
  }
  return model;
}

void BM_ImportGltfLevel1M(benchmark::State& state) {
  // This changes the working directory, so it must come before the relative picture paths are
  // read. The scratch folder is absolute and unaffected.
  if (!EnterRunFolder()) {
    state.SkipWithError("no baked data beside the benchmark (the level pictures)");
    return;
  }
  std::vector<uint8_t> pictures[2] = {ReadPicture("Data/Levels/TestZone/Lev01.png"),
                                      ReadPicture("Data/Levels/TestZone/Lev04.png")};
  std::string folder = "/tmp/kelto-bench-gltf-" + std::to_string(getpid()) + "/";
  std::string glb = folder + "level.glb", out = folder + "Act1.lmf";
  std::string error;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // The source file is built and saved once, outside the timed loop.
  if (!SaveGltfFile(MakeLargeLevel(pictures), glb, &error)) {
    state.SkipWithError("cannot write the glTF file");
    return;
  }
  // Lives outside the loop so that the counters can read the triangle counts of the last import.
  LevelImport level;
  for (auto _ : state) {
    tinygltf::Model model;
    // The steps short-circuit: the first failure stops the chain and its message is the one
    // reported.
    if (!LoadGltfFile(glb, &model, &error) || !ConvertGltfLevel(model, LevelImportOptions(), &level, &error) ||
        !WriteLevelImport(level, out, &error)) {
      state.SkipWithError(error.c_str());
      // SkipWithError does not leave a range-based loop by itself.
      break;
    }
  }
  // Opened at the end so that tellg gives the size; this has to happen before the folder is
  // removed.
  std::ifstream file(glb, std::ios::binary | std::ios::ate);
  state.counters["glb_MiB"] = double(file.tellg()) / 1048576.0;
  state.counters["triangles_in"] = double(level.sceneTriangles);
  state.counters["triangles_out"] = double(level.levelTriangles);
  double load[3] = {0, 0, 0};
  if (FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
    // Only the one-minute average is reported, and an incomplete read counts as 0.
    if (std::fscanf(loadavg, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = 0;
    std::fclose(loadavg);
  }
  state.counters["load_average"] = load[0];
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ImportGltfLevel1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
