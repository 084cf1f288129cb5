// kelto-data import level|model|animation IN.glb OUT: glTF 2.0 into the game's files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AnimationImport.h"
#include "Commands.h"
#include "ConvertOptions.h"
#include "Gltf.h"
#include "GltfScene.h"
#include "LevelCut.h"
#include "LevelImport.h"
#include "LevelPlacements.h"
#include "ModelImport.h"
#include "Wording.h"
#include "world/Object.h"

namespace {

// The ranges and defaults told here are checked in ReadImportSettings, so a change to one needs
// the other: --map 0 to 9, --speed 1 to 255, a crease of 30.
const char USAGE[] =
    "usage: kelto-data import level IN.glb OUT.lmf [--origin X Y] [--crease DEGREES]\n"
    "       kelto-data import model IN.glb OUT.tmf [--crease DEGREES]\n"
    "       kelto-data import animation IN.glb OUT.ani [--model OUT.tmf] [--map NAME=N,...]\n"
    "                                   [--rate KEYS] [--speed [NAME=]S,...] [--loop [NAME=]K,...]\n"
    "  level: textures are written beside OUT as Lev01.png to Lev06.png. --origin puts the\n"
    "    grid's low corner at Blender's X Y (default: the bounds, down to a multiple of 50).\n"
    "    Empties named Start, Ring... and Spring... are written beside OUT as its layout\n"
    "    (Act1.lmf: Act1.ini).\n"
    "  model: its picture, if any, is written beside OUT as a PNG of the same name.\n"
    "  animation: the armature and its animations; --model also writes the model it poses.\n"
    "    --map picks animations by name for numbers 0-9 (default: a number leading each\n"
    "    name, else the file's order); --rate samples KEYS key frames a second (default: at\n"
    "    the file's own keys); --speed (1-255, 240 steps a key frame each game frame) and\n"
    "    --loop (the key frame to return to) for all or by name or number.\n"
    "  --crease: meshes without normals get smooth ones across edges below this angle (30).\n";

// The player starts at the start point (the world's origin without a layout):
// look straight down there.
bool HasGroundAtStart(const LevelSource& level, float x, float z) {
  LevelGrid grid = {level.originX, level.originZ, level.columns, level.rows};
  // Rounds down with floor because a plain cast goes towards zero: a point just below the low edge
  // gives -0.1, which would become cell 0 instead of -1 and pass for inside the grid.
  int column = int(std::floor((x - grid.originX) / LEVEL_CELL_SIZE));
  int row = int(std::floor((z - grid.originZ) / LEVEL_CELL_SIZE));
  if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return false;
  // Looks only at the blocks of the cell that holds the point, through each layer. Heights are not
  // compared.
  for (int layer = 0; layer < level.layerCount; ++layer) {
    const LevelMeshSource& block = level.blocks[GetLevelBlockIndex(&level, row, column, layer)];
    for (size_t t = 0; t + 2 < block.indices.size(); t += 3) {
      const VertexNormal& a = block.vertices[block.indices[t]];
      const VertexNormal& b = block.vertices[block.indices[t + 1]];
      const VertexNormal& c = block.vertices[block.indices[t + 2]];
      // The sides of (x, z) seen from above, from each edge.
      double s0 = double(b.x - a.x) * (z - a.z) - double(b.z - a.z) * (x - a.x);
      double s1 = double(c.x - b.x) * (z - b.z) - double(c.z - b.z) * (x - b.x);
      double s2 = double(a.x - c.x) * (z - c.z) - double(a.z - c.z) * (x - c.x);
      // Either sign will do, so the triangle's facing does not matter, and a zero lets a point on
      // an edge shared by two triangles count.
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
  }
  return false;
}

// Leaves crease untouched when the option is absent, so the caller's default stands.
bool ReadCrease(const ParsedOptions& options, float* crease, std::string* error) {
  if (!options.Has("--crease")) return true;
  double value;
  if (!ParseDecimal(options.Value("--crease"), &value) || value < 0.0 || value > 180.0) {
    *error = "--crease takes an angle from 0 to 180 degrees";
    return false;
  }
  *crease = float(value);
  return true;
}

// Every option of every kind, checked before the glTF file is read.
struct ImportSettings {
  LevelImportOptions level;
  ModelImportOptions model;
  AnimationImportOptions animation;
};

// Fills settings from the parsed options and stops at the first value that is out of range, with a
// message that RunImport shows together with the usage. Options not given leave the defaults of
// the settings as they are.
bool ReadImportSettings(const std::string& kind, const ParsedOptions& options, ImportSettings* settings,
                        std::string* error) {
  float crease = 30.0f;
  if (!ReadCrease(options, &crease, error)) return false;
  // Set for all three kinds at once, including the model inside an animation import, so --crease
  // works the same whichever is made.
  settings->level.creaseDegrees = settings->model.creaseDegrees = settings->animation.model.creaseDegrees = crease;
  if (kind == "level" && options.Has("--origin")) {
    // Blender's X and Y are the game's x and z with no change of sign, so the two numbers go
    // straight into originX and originZ.
    double x, z;
    if (!ParseDecimal(options.Value("--origin", 0), &x) || !ParseDecimal(options.Value("--origin", 1), &z) ||
        std::fabs(x) > 1e6 || std::fabs(z) > 1e6) {
      *error = "--origin takes two numbers: Blender's X and Y of the grid's low corner";
      return false;
    }
    settings->level.hasOrigin = true;
    settings->level.originX = float(x);
    settings->level.originZ = float(z);
  }
  // The options below belong to animations alone.
  if (kind != "animation") return true;
  AnimationImportOptions& animation = settings->animation;
  // The flag is false for --map, which needs a name for each number, and true for --speed and
  // --loop, where a bare number stands for all animations.
  if (options.Has("--map") && !ParseNamedNumbers(options.Value("--map"), 0, 9, false, &animation.map)) {
    *error = "--map takes NAME=N pairs, N from 0 to 9, split by commas: --map Idle=0,Run=2";
    return false;
  }
  if (options.Has("--rate") &&
      (!ParseDecimal(options.Value("--rate"), &animation.rate) || animation.rate <= 0.0 || animation.rate > 1000.0)) {
    *error = "--rate takes the key frames a second, above 0";
    return false;
  }
  if (options.Has("--speed") && !ParseNamedNumbers(options.Value("--speed"), 1, 255, true, &animation.speeds)) {
    *error = "--speed takes a speed from 1 to 255, or NAME=S pairs split by commas";
    return false;
  }
  if (options.Has("--loop") && !ParseNamedNumbers(options.Value("--loop"), 0, 127, true, &animation.loops)) {
    *error = "--loop takes a key frame from 0 to 127, or NAME=K pairs split by commas";
    return false;
  }
  return true;
}

// Converts the meshes and then the placements before the first write, so an error in the glTF file
// is reported before the level file is touched. Returns the exit status.
int ImportLevel(const tinygltf::Model& gltf, const std::string& inPath, const std::string& outPath,
                const LevelImportOptions& options) {
  LevelImport level;
  std::string error;
  if (!ConvertGltfLevel(gltf, options, &level, &error)) return ReportError(inPath + ": " + error);
  for (const std::string& note : level.notes) ReportNote(note);
  // The empties Start, Ring... and Spring... become the act's layout beside
  // the level; a layout already there keeps its camera.
  const std::string layoutPath = GetLayoutPathOf(outPath);
  // Held on the heap, so each return from here on has to delete it first.
  LevelLayout* layout = new LevelLayout();
  // The result is not looked at, since a first import has no layout to read. It must come before
  // CollectLevelPlacements, which puts the new placements into the layout read here.
  ReadLevelLayoutFile(layout, layoutPath.c_str());
  bool placed = false;
  std::vector<std::string> notes;
  if (!CollectLevelPlacements(gltf, layout, &placed, &notes, &error)) {
    delete layout;
    return ReportError(inPath + ": " + error);
  }
  for (const std::string& note : notes) ReportNote(note);
  // Needs the start point that CollectLevelPlacements may just have set. This is only a note; the
  // level is written all the same.
  if (!HasGroundAtStart(level.level, layout->startX, layout->startZ)) {
    ReportNote("nothing lies under the start point (Blender's X " + FormatNumber(layout->startX) + ", Y " +
               FormatNumber(layout->startZ) + "): the player would fall at once");
  }
  if (!WriteLevelImport(level, outPath, &error)) {
    delete layout;
    return ReportError(error);
  }
  std::printf("wrote %s: %d x %d cells from x %s, y %s (Blender's axes), %d layers, %s triangles\n", outPath.c_str(),
              level.level.columns, level.level.rows, FormatNumber(level.level.originX).c_str(),
              FormatNumber(level.level.originZ).c_str(), level.level.layerCount,
              FormatCount(level.levelTriangles).c_str());
  // The pictures are numbered from 0 and the files from 1: number 0 is Lev01.png.
  for (const LevelPicture& picture : level.pictures)
    std::printf("wrote %sLev0%d.png from %s\n", GetFolderOf(outPath).c_str(), picture.number + 1, picture.name.c_str());
  int status = 0;
  // When the file places nothing, no layout is written and one already on disk stays as it was.
  if (placed) {
    int rings = 0;
    // Adds 1 for each ring, and whatever is not a ring is reported as a spring: 12 objects with 9
    // rings are shown as 9 rings and 3 springs.
    for (int i = 0; i < layout->objectCount; ++i) rings += layout->objects[i].kind == OBJECT_RING;
    if (WriteLevelLayoutFile(layout, layoutPath.c_str())) {
      std::printf("wrote %s: the start at x %s, y %s, z %s, %d rings, %d springs\n", layoutPath.c_str(),
                  FormatNumber(layout->startX).c_str(), FormatNumber(layout->startY).c_str(),
                  FormatNumber(layout->startZ).c_str(), rings, layout->objectCount - rings);
    } else {
      // The level is already on disk by now, so this sets the exit status but takes nothing back.
      status = ReportError(layoutPath + ": the layout could not be written");
    }
  }
  delete layout;
  return status;
}

// Converts in full before writing, and prints what was written. FindSceneSkin gives -1 for a file
// without an armature.
int ImportModel(const tinygltf::Model& gltf, const std::string& inPath, const std::string& outPath,
                const ModelImportOptions& options) {
  std::string error, picture;
  // With an armature the vertices are numbered as an animation import numbers them.
  ModelImport model;
  if (!ConvertGltfModel(gltf, options, FindSceneSkin(gltf), &model, &error)) return ReportError(inPath + ": " + error);
  for (const std::string& note : model.notes) ReportNote(note);
  if (!WriteModelImport(model, outPath, &picture, &error)) return ReportError(error);
  std::printf("wrote %s: %s vertices, %s triangles\n", outPath.c_str(), FormatCount(model.vertices.size()).c_str(),
              FormatCount(model.indices.size() / 3).c_str());
  // An empty name means that the model had no picture to write.
  if (!picture.empty()) std::printf("wrote %s\n", picture.c_str());
  return 0;
}

// Writes the animation first and, with --model, the model from that same conversion, so the two
// files agree. The parsed options are passed along as well because the model's path is not part of
// the import options.
int ImportAnimation(const tinygltf::Model& gltf, const std::string& inPath, const std::string& outPath,
                    const AnimationImportOptions& options, const ParsedOptions& parsed) {
  std::string error;
  AnimationImport animation;
  if (!ConvertGltfAnimation(gltf, options, &animation, &error)) return ReportError(inPath + ": " + error);
  for (const std::string& note : animation.notes) ReportNote(note);
  if (!WriteAnimationFile(&animation.animation, outPath.c_str())) return ReportError("cannot write " + outPath);
  std::printf("wrote %s: %zu nodes, %d key frames, animations:", outPath.c_str(), animation.animation.nodes.size(),
              animation.animation.keyFrameCount);
  for (size_t a = 0; a < animation.animation.animations.size(); ++a) {
    const AnimationEntrySource& entry = animation.animation.animations[a];
    // Shows the number and, where there is one, the name: 0=Idle, or just 0.
    std::printf(" %zu%s%s", a, entry.name.empty() ? "" : "=", entry.name.c_str());
  }
  std::printf("\n");
  if (parsed.Has("--model")) {
    std::string picture;
    // Failing here returns an error although the animation file has already been written.
    if (!WriteModelImport(animation.model, parsed.Value("--model"), &picture, &error)) return ReportError(error);
    std::printf("wrote %s: %s vertices\n", parsed.Value("--model").c_str(),
                FormatCount(animation.model.vertices.size()).c_str());
    if (!picture.empty()) std::printf("wrote %s\n", picture.c_str());
  }
  return 0;
}

}  // namespace

// Goes from cheap checks to costly ones: the kind, the options, the number of files, the values,
// and only then the glTF file. Mistakes in the command are answered with the usage, and trouble
// with the files by an error alone.
int RunImport(int argc, char** argv) {
  // Asked before the kind is read, since --help in its place would otherwise be refused as an
  // unknown kind.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (argc < 2) return ReportUsage("import needs a kind: level, model or animation", USAGE);
  const std::string kind = argv[1];
  // The number is how many values follow the option: --origin takes two, --help none. An option of
  // another kind gets no rule here.
  std::vector<OptionRule> rules = {{"--crease", 1}, {"--help", 0}, {"-h", 0}};
  if (kind == "level") {
    rules.push_back({"--origin", 2});
  } else if (kind == "animation") {
    for (const char* name : {"--model", "--map", "--rate", "--speed", "--loop"}) rules.push_back({name, 1});
  } else if (kind != "model") {
    return ReportUsage("import makes a level, a model or an animation, not '" + kind + "'", USAGE);
  }
  ParsedOptions options;
  std::string error;
  // Parsing starts at argument 2, just after the kind.
  if (!ParseOptions(argc, argv, 2, rules, &options, &error)) return ReportUsage(error, USAGE);
  // Comes before the files are counted, so import level --help works without naming any.
  if (options.Has("--help") || options.Has("-h")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (options.files.size() != 2)
    return ReportUsage("import " + kind + " takes the glTF file and the file to write", USAGE);
  ImportSettings settings;
  if (!ReadImportSettings(kind, options, &settings, &error)) return ReportUsage(error, USAGE);
  tinygltf::Model gltf;
  if (!LoadGltfFile(options.files[0], &gltf, &error)) return ReportError(error);
  if (kind == "level") return ImportLevel(gltf, options.files[0], options.files[1], settings.level);
  if (kind == "model") return ImportModel(gltf, options.files[0], options.files[1], settings.model);
  // Only animation is left: an unknown kind was turned away when the rules were chosen.
  return ImportAnimation(gltf, options.files[0], options.files[1], settings.animation, options);
}
