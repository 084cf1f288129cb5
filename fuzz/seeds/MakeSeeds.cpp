// Writes the starting corpus of every fuzz target: a few small valid files per
// format, made by the game's own writers, into <out>/<TargetName>/. Mutating
// files the readers accept reaches deep into each reader within a few thousand
// runs, where random bytes are refused at the first count. Each seed is read
// back through its reader, so a writer/reader mismatch shows here and not as
// a corpus that silently stops at the header.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationImport.h"
#include "Export.h"
#include "Gltf.h"
#include "GltfScene.h"
#include "LevelImport.h"
#include "ModelImport.h"
#include "assets/Reader.h"
#include "assets/Writer.h"
#include "config/Ini.h"

// The seeds' pictures are small PNGs written here.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

std::string outRoot;
bool failed = false;

std::string MakeFolder(const char* target) {
  std::string folder = outRoot + "/" + target;
  mkdir(outRoot.c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  return folder + "/";
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!WriteBytesFile(bytes, path.c_str())) {
    fprintf(stderr, "MakeSeeds: cannot write %s\n", path.c_str());
    failed = true;
  }
}

void Refused(const char* what) {
  fprintf(stderr, "MakeSeeds: the reader refuses the %s seed\n", what);
  failed = true;
}

VertexNormal Vertex(float x, float y, float z, float nx, float ny, float nz) {
  return VertexNormal{x, y, z, nx, ny, nz, x * 0.1f, z * 0.1f};
}

void MakeModelSeeds() {
  std::string folder = MakeFolder("ModelFuzz");
  VertexNormal quad[4] = {Vertex(0, 0, 0, 0, 1, 0), Vertex(1, 0, 0, 0, 1, 0), Vertex(0, 0, 1, 0, 1, 0),
                          Vertex(1, 0, 1, 0, 1, 0)};
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  const TMF models[3] = {
      {nullptr, 0, nullptr, 0},  // the empty model
      {quad, 3, indices, 3},     // one triangle
      {quad, 4, indices, 6},     // a quad of two triangles sharing an edge
  };
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> bytes;
    WriteModel(&bytes, &models[i]);
    TMF check = {};
    if (!ReadModel(&check, bytes.data(), bytes.size())) Refused("model");
    ReleaseModel(&check);
    Save(folder + "model-" + std::to_string(i) + ".tmf", bytes);
  }
}

LevelMeshSource Triangle(float lo, float y, float ny) {
  LevelMeshSource block;
  block.vertices = {Vertex(lo, y, lo, 0, ny, 0.5f), Vertex(lo + 10, y, lo, 0, ny, 0.5f),
                    Vertex(lo, y, lo + 10, 0, ny, 0.5f)};
  block.indices = {0, 1, 2};
  return block;
}

void MakeLevelSeeds() {
  std::string folder = MakeFolder("LevelModelFuzz");
  LevelSource one;
  one.layerCount = 1;
  one.columns = 1;
  one.rows = 1;
  one.originX = -25.0f;
  one.layerTexture[0] = 3;
  one.blocks = {Triangle(0.0f, 2.0f, 1.0f)};

  // Two rows, two columns, two layers; one block left empty.
  LevelSource grid;
  grid.layerCount = 2;
  grid.columns = 2;
  grid.rows = 2;
  grid.layerTexture[1] = 5;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      for (int l = 0; l < 2; ++l)
        grid.blocks.push_back(Triangle(50.0f * c + 20.0f * l, 10.0f * r + l, l ? -1.0f : 1.0f));
  grid.blocks[3].vertices.clear();
  grid.blocks[3].indices.clear();

  const LevelSource* levels[2] = {&one, &grid};
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> bytes;
    WriteLevelModel(&bytes, levels[i]);
    LMF check = {};
    if (!ReadLevelModel(&check, bytes.data(), bytes.size())) Refused("level");
    ReleaseLevelModel(&check);
    Save(folder + "level-" + std::to_string(i) + ".lmf", bytes);
  }
}

// Too large for the stack.
Animator checkAnimator;

void MakeAnimationSeeds() {
  std::string folder = MakeFolder("AnimationFuzz");
  // Three bones over two key frames, both skin-list modes, two animations.
  AnimationSource full;
  full.keyFrameCount = 2;
  full.nodes = {AnimationNodeSource{"Root", {0.0f, 1.0f, 2.0f}, {0, 1, 2}, {90, -90, 0, 45, 0, -180}},
                AnimationNodeSource{"Arm", {-1.5f, 2.0f, 0.25f}, {3, 4}, {-1, 1, 360, 0, 0, 0}},
                AnimationNodeSource{"", {}, {}, {}}};
  full.skinList = {SKIN_CHAIN_MODE, 1, 0, SKIN_SINGLE_MODE, 0, 2};
  full.animations = {AnimationEntrySource{"Walk", 24, 1, {0, 1, 1, 0}}, AnimationEntrySource{"Stand", 240, 0, {1}}};

  AnimationSource single;
  single.keyFrameCount = 1;
  single.nodes = {AnimationNodeSource{"Body", {0.0f, 0.5f, 0.0f}, {0}, {10, 20, 30}}};
  single.skinList = {SKIN_SINGLE_MODE, 0};
  single.animations = {AnimationEntrySource{"Idle", 12, 0, {0}}};

  const AnimationSource* animations[2] = {&full, &single};
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> bytes;
    WriteAnimation(&bytes, animations[i]);
    if (!ReadAnimation(&checkAnimator, bytes.data(), bytes.size())) Refused("animation");
    ReleaseAnimation(&checkAnimator);
    Save(folder + "animation-" + std::to_string(i) + ".ani", bytes);
  }
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Saves a glTF scene made by kelto-data's own export, after checking that its
// import path takes it back.
void SaveGltfSeed(const std::string& path, const tinygltf::Model& model, const char* kind) {
  std::string error;
  if (!SaveGltfFile(model, path, &error)) {
    fprintf(stderr, "MakeSeeds: %s\n", error.c_str());
    failed = true;
    return;
  }
  tinygltf::Model read;
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path.c_str(), "rb");
  for (int c; file && (c = fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
  if (file) fclose(file);
  bool taken = LoadGltfMemory(bytes.data(), bytes.size(), &read, &error);
  if (taken && kind[0] == 'l') {
    LevelImport level;
    taken = ConvertGltfLevel(read, LevelImportOptions(), &level, &error);
  } else if (taken && kind[0] == 'm') {
    ModelImport single;
    taken = ConvertGltfModel(read, ModelImportOptions(), -1, &single, &error);
  } else if (taken) {
    AnimationImport animation;
    taken = ConvertGltfAnimation(read, AnimationImportOptions(), &animation, &error);
  }
  if (!taken) {
    fprintf(stderr, "MakeSeeds: the import refuses the %s seed: %s\n", kind, error.c_str());
    failed = true;
  }
}

void MakeGltfSeeds() {
  std::string folder = MakeFolder("GltfImportFuzz");
  std::vector<uint8_t> png;
  const uint8_t pixels[4 * 3] = {200, 80, 40, 40, 200, 80, 80, 40, 200, 250, 250, 250};
  stbi_write_png_to_func(AppendBytes, &png, 2, 2, 3, pixels, 6);

  VertexNormal vertices[6] = {Vertex(0, 0, 0, 0, 1, 0), Vertex(1, 0, 0, 0, 1, 0),  Vertex(0, 0, 1, 0, 1, 0),
                              Vertex(1, 0, 1, 0, 1, 0), Vertex(0, 2, 0, 0, 0, -1), Vertex(1, 2, 0, 0, 0, -1)};
  uint16_t indices[9] = {0, 2, 1, 1, 2, 3, 0, 1, 4};
  TMF model = {vertices, 6, indices, 9};
  tinygltf::Model gltf;
  ExportModelToGltf(model, "Quad", png, &gltf);
  SaveGltfSeed(folder + "model.glb", gltf, "model");

  // A level of 2 x 2 cells and two layers, one showing a picture; as .glb and as .gltf text.
  LevelSource grid;
  grid.layerCount = 2;
  grid.columns = 2;
  grid.rows = 2;
  grid.originX = -50.0f;
  grid.layerTexture[1] = 7;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      for (int l = 0; l < 2; ++l) grid.blocks.push_back(Triangle(-50.0f + 50.0f * c + 20.0f * l, 10.0f * r + l, 1.0f));
  std::vector<uint8_t> pictures[6];
  pictures[0] = png;
  ExportLevelToGltf(grid, "Grid", pictures, &gltf);
  SaveGltfSeed(folder + "level.glb", gltf, "level");
  SaveGltfSeed(folder + "level.gltf", gltf, "level");

  // The animation seed of AnimationFuzz, with the model it poses.
  AnimationSource source;
  source.keyFrameCount = 2;
  source.nodes = {AnimationNodeSource{"Root", {0.0f, 1.0f, 2.0f}, {0, 1, 2}, {90, -90, 0, 45, 0, -180}},
                  AnimationNodeSource{"Arm", {-1.5f, 2.0f, 0.25f}, {3, 4}, {-1, 1, 30, 0, 0, 0}}};
  source.skinList = {SKIN_CHAIN_MODE, 1, 0, SKIN_CHAIN_MODE};
  source.animations = {AnimationEntrySource{"Walk", 24, 1, {0, 1, 1, 0}}, AnimationEntrySource{"Stand", 240, 0, {1}}};
  std::vector<uint8_t> bytes;
  WriteAnimation(&bytes, &source);
  AnimationNames names;
  std::vector<std::string> notes;
  std::string error;
  if (!ReadAnimation(&checkAnimator, bytes.data(), bytes.size()) || !ReadAnimationNames(bytes, &names) ||
      !ExportAnimationToGltf(checkAnimator, names, model, "Quad", png, &gltf, &notes, &error)) {
    Refused("glTF animation");
  } else {
    SaveGltfSeed(folder + "animation.glb", gltf, "animation");
  }
  ReleaseAnimation(&checkAnimator);
}

void MakeIniSeeds() {
  std::string folder = MakeFolder("IniFuzz");
  // settings.ini as the game writes it.
  IniParser settings;
  settings.SetComment("Game", "note", "written by the game");
  settings.SetBool("Game", "SkipStartMenu", true);
  settings.SetBool("Window", "FullScreen", false);
  settings.SetInteger("Window", "WindowScale", 2);
  settings.SetInteger("Window", "ScreenWidth", 424);
  settings.SetInteger("Window", "RefreshRate", 60);
  settings.SetFloat("Window", "Gamma", 1.5f);
  settings.Write((folder + "settings.ini").c_str());

  // mod.ini: text entries outside any section.
  IniParser mod;
  mod.SetString("", "Name", "Example mod");
  mod.SetString("", "Description", "Moves the first zone");
  mod.SetString("", "Author", "Someone");
  mod.SetString("", "Version", "1.0");
  mod.SetBool("", "SkipStartMenu", false);
  mod.Write((folder + "mod.ini").c_str());

  // A hand-edited modconfig.ini: the spacings the reader's patterns take,
  // a comment line, CR LF, an empty section and a line without "=".
  const char text[] = "# comment\n[mods]\nfirst = true\nsecond =false\r\nthird= 1\n[]\nbare\n";
  Save(folder + "hand.ini", std::vector<uint8_t>(text, text + sizeof(text) - 1));
}

void MakeMenuSeeds() {
  std::string folder = MakeFolder("MenuFuzz");
  // Lines of "^"-ended fields ended by CR LF, as the bake tool writes them.
  const char characters[] = "SELECT CHARACTER^\r\nDRAVO^\r\n";
  const char zones[] =
      "SELECT ZONE^\r\nTEST ZONES^^^1^\r\nTEST ZONE 1^TestZone^1^0^\r\n"
      "TEST ZONE 2^R1^2^0^\r\n";
  Save(folder + "Characters.mdf", std::vector<uint8_t>(characters, characters + sizeof(characters) - 1));
  Save(folder + "Zones.mdf", std::vector<uint8_t>(zones, zones + sizeof(zones) - 1));
}

// Folder-tree scripts for ModDiscoveryFuzz (see the target for the format).
void MakeModDiscoverySeeds() {
  std::string folder = MakeFolder("ModDiscoveryFuzz");
  const char* const scripts[] = {
      // Two mods, one on, both replacing the logo; a modconfig line with spaces.
      "F mods/Red/mod.ini\tName=Red|SkipStartMenu=1|\n"
      "F mods/Red/Data/Title/Logo.png\tred\n"
      "F mods/blue/mod.ini\tName=Blue\n"
      "F mods/blue/data/title/logo.png\tblue\n"
      "F mods/modconfig.ini\t[mods]|Red=true|blue = true|Gone=true|\n",
      // Special files where files are read, links and a link loop.
      "P mods/Fifo/mod.ini\n"
      "F mods/Dev/mod.ini\t\n"
      "L mods/Dev/Data/Title/Logo.png\t/dev/zero\n"
      "D mods/Dir/mod.ini\n"
      "L mods/Loop\tLoop\n"
      "L mods/Linked\tDev\n"
      "P mods/modconfig.ini\n",
      // Letter case of the folders and a nested Data folder.
      "F MODS/A/mod.ini\tName=A\n"
      "F MODS/A/DATA/x.png\tx\n"
      "F MODS/A/Data/Levels/Data/Ring.png\tr\n"
      "F MODS/modconfig.ini\t[Mods]|A=true|\n",
  };
  int i = 0;
  for (const char* script : scripts) {
    std::string text = script;
    Save(folder + "tree-" + std::to_string(i++) + ".txt", std::vector<uint8_t>(text.begin(), text.end()));
  }
}

}  // namespace

namespace {

void MakeLayoutSeeds() {
  std::string folder = MakeFolder("LayoutFuzz");
  const char layout[] =
      "; a layout\n\n[Start]\nX = 0\nY = 0\nZ = -460\nYaw = 0.5\n\n[Camera]\nX = 0\nY = 10\nZ = -32\n\n"
      "[Objects]\nRing1 = -10, 5, -20\nRing2 = -18, 5, -20\nSpring1 = -80, 1.5, 50\nring.001 = 1e3,2,3\n";
  Save(folder + "Act1.ini", std::vector<uint8_t>(layout, layout + sizeof(layout) - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: MakeSeeds <folder>\n");
    return 2;
  }
  outRoot = argv[1];
  MakeModelSeeds();
  MakeLevelSeeds();
  MakeAnimationSeeds();
  MakeIniSeeds();
  MakeMenuSeeds();
  MakeLayoutSeeds();
  MakeModDiscoverySeeds();
  MakeGltfSeeds();
  return failed ? 1 : 0;
}
