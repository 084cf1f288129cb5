// kelto-data export FILE OUT.glb: a model, level or animation as glTF 2.0.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "ConvertOptions.h"
#include "Export.h"
#include "GameFiles.h"
#include "Gltf.h"
#include "LevelImport.h"
#include "LevelPlacements.h"
#include "Wording.h"

namespace {

const char USAGE[] =
    "usage: kelto-data export FILE OUT.glb [--texture PICTURE.png]\n"
    "       kelto-data export ANIMATION.ani OUT.glb --model MODEL.tmf [--texture PICTURE.png]\n"
    "  FILE is a model (.tmf), a level (.lmf) or an animation (.ani). A model shows the PNG\n"
    "  of the same name beside it (or --texture); a level shows Lev01.png to Lev06.png from\n"
    "  its folder; an animation needs the model it poses. OUT ending in .gltf writes text.\n";

// The extension comes back without its dot and in the case it was typed; RunExport compares it
// without regard to case.
std::string GetExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: in "maps.old/zone" the dot is at 8 and
  // the slash at 8 + 0 or later, so the result is empty rather than "old/zone".
  if (dot == std::string::npos || (path.find_last_of('/') != std::string::npos && dot < path.find_last_of('/')))
    return "";
  return path.substr(dot + 1);
}

// Drops the folder and the last extension only: "a/b.c.tmf" gives "b.c". A name whose only dot
// comes first, such as ".tmf", is kept whole so that the stem is not empty.
std::string GetStem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Compares only the eight signature bytes, so a damaged picture with a good start still passes.
// The size test must come first, or the comparison could read past a shorter file.
bool IsPngFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The picture a model shows: --texture, else NAME.png beside NAME.tmf. An
// empty result (no picture) is fine; a --texture that is no PNG is not.
bool FindModelPicture(const ParsedOptions& options, const std::string& modelPath, std::vector<uint8_t>* png,
                      std::string* shown, std::string* error) {
  png->clear();
  if (options.Has("--texture")) {
    *shown = options.Value("--texture");
    if (!ReadWholeFile(*shown, png, error)) return false;
    if (!IsPngFile(*png)) {
      *error = *shown + " is not a PNG picture";
      return false;
    }
    return true;
  }
  *shown = GetFolderOf(modelPath) + GetStem(modelPath) + ".png";
  // Without --texture the picture is optional, so the reason for a failed read is dropped and the
  // function still returns true.
  std::string ignored;
  if (!ReadWholeFile(*shown, png, &ignored) || !IsPngFile(*png)) {
    // The read may have succeeded on a file that is no PNG, so its bytes must go. The name is
    // emptied with them because ExportModel takes an empty name to mean "no picture".
    png->clear();
    shown->clear();
  }
  return true;
}

// Only builds the message; the callers pass it to ReportError, whose result becomes the exit
// status.
std::string Refused(const std::string& path, const char* kind) {
  return path + ": the game refuses this " + kind + " file (kelto-data check " + path + " tells why)";
}

// Reads and checks the model, finds its picture, converts both in memory and writes last. Once
// ReadModel has succeeded, each way out has to release the model, including the one for a bad
// --texture.
int ExportModel(const std::string& path, const std::string& outPath, const ParsedOptions& options) {
  std::vector<uint8_t> bytes, png;
  std::string error, shown;
  if (!ReadWholeFile(path, &bytes, &error)) return ReportError(error);
  TMF model = {};
  if (!ReadModel(&model, bytes.data(), bytes.size())) return ReportError(Refused(path, "model"));
  if (!FindModelPicture(options, path, &png, &shown, &error)) {
    ReleaseModel(&model);
    return ReportError(error);
  }
  tinygltf::Model gltf;
  ExportModelToGltf(model, GetStem(path), png, &gltf);
  // The counts are read from the model, so this line must stay above ReleaseModel. Three indices
  // make a triangle: 36 indices are shown as 12 triangles.
  std::printf("%s: %s vertices, %s triangles%s\n", path.c_str(), FormatCount(model.vertexCount).c_str(),
              FormatCount(model.indexCount / 3).c_str(),
              shown.empty() ? ", no picture" : (", picture " + shown).c_str());
  ReleaseModel(&model);
  if (!SaveGltfFile(gltf, outPath, &error)) return ReportError(error);
  std::printf("wrote %s\n", outPath.c_str());
  return 0;
}

// The bytes are read twice: ReadLevelModel gives the verdict, then ReadLevelSource collects the
// data that is exported. Missing pictures and a missing layout do not stop the export.
int ExportLevel(const std::string& path, const std::string& outPath) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, &bytes, &error)) return ReportError(error);
  LMF loaded;
  bool accepted = ReadLevelModel(&loaded, bytes.data(), bytes.size());
  // The loaded form served only for the verdict, so it is released at once, accepted or not.
  ReleaseLevelModel(&loaded);
  LevelSource level;
  // The order of the two tests matters: ReadLevelSource may only be called on bytes that
  // ReadLevelModel accepted, and the short circuit keeps it from running otherwise.
  if (!accepted || !ReadLevelSource(bytes, &level)) return ReportError(Refused(path, "level"));
  std::vector<uint8_t> pictures[6];
  std::string found, missing;
  // Marks each picture that some layer uses, so one shared by several layers is read once and an
  // unused one is never reported missing. Layers with textures 0, 0 and 3 ask for Lev01.png and
  // Lev04.png.
  bool wanted[6] = {};
  for (int l = 0; l < level.layerCount; ++l)
    if (level.layerTexture[l] < 6) wanted[level.layerTexture[l]] = true;
  for (int n = 0; n < 6; ++n) {
    if (!wanted[n]) continue;
    std::string name = "Lev0" + std::to_string(n + 1) + ".png";
    std::string ignored;
    if (ReadWholeFile(GetFolderOf(path) + name, &pictures[n], &ignored) && IsPngFile(pictures[n])) {
      found += (found.empty() ? "" : ", ") + name;
    } else {
      // A file that was read but is no PNG has left its bytes here; they are cleared so that it
      // counts as missing. The slot stays in place, because a picture's position in the array is
      // its texture number.
      pictures[n].clear();
      missing += (missing.empty() ? "" : ", ") + name;
    }
  }
  size_t triangles = 0;
  for (const LevelMeshSource& block : level.blocks) triangles += block.indices.size() / 3;
  tinygltf::Model gltf;
  ExportLevelToGltf(level, GetStem(path), pictures, &gltf);
  // The act's layout beside the level comes along as empties.
  const std::string layoutPath = GetLayoutPathOf(path);
  LevelLayout* layout = new LevelLayout();
  // The layout is optional: when it cannot be read, the level is exported without empties and no
  // error is raised.
  if (ReadLevelLayoutFile(layout, layoutPath.c_str())) {
    AddLevelPlacements(*layout, &gltf);
    std::printf("  placements from %s: the start and %d rings and springs as empties\n", layoutPath.c_str(),
                layout->objectCount);
  }
  delete layout;
  std::printf("%s: %d x %d cells, %d layers, %s triangles\n", path.c_str(), level.columns, level.rows, level.layerCount,
              FormatCount(triangles).c_str());
  if (!found.empty()) std::printf("  pictures: %s\n", found.c_str());
  // Reported as a note, so the export goes on and can still return 0.
  if (!missing.empty()) ReportNote("not beside the level, so shown untextured: " + missing);
  if (!SaveGltfFile(gltf, outPath, &error)) return ReportError(error);
  std::printf("wrote %s\n", outPath.c_str());
  return 0;
}

// Needs two input files, the animation and the model it poses. Failures after both are loaded set
// status instead of returning, so that the releases at the end are reached on each of those paths.
int ExportAnimation(const std::string& path, const std::string& outPath, const ParsedOptions& options) {
  if (!options.Has("--model"))
    return ReportUsage("an animation is exported with the model it poses: add --model MODEL.tmf", USAGE);
  const std::string modelPath = options.Value("--model");
  std::vector<uint8_t> bytes, modelBytes, png;
  std::string error, shown;
  if (!ReadWholeFile(path, &bytes, &error) || !ReadWholeFile(modelPath, &modelBytes, &error)) return ReportError(error);
  // Static storage keeps this large object off the stack.
  static Animator animator;  // large: 36 nodes of 300 angles
  AnimationNames names;
  // ReadAnimation goes first because ReadAnimationNames expects bytes it has accepted; the names
  // and counts come from this second walk.
  if (!ReadAnimation(&animator, bytes.data(), bytes.size()) || !ReadAnimationNames(bytes, &names))
    return ReportError(Refused(path, "animation"));
  // Zeroed before use, since ReleaseModel below also runs when ReadModel has refused the file.
  TMF model = {};
  int status = 0;
  if (!ReadModel(&model, modelBytes.data(), modelBytes.size())) {
    status = ReportError(Refused(modelPath, "model"));
  } else if (!FindModelPicture(options, modelPath, &png, &shown, &error)) {
    status = ReportError(error);
  } else {
    tinygltf::Model gltf;
    std::vector<std::string> notes;
    if (!ExportAnimationToGltf(animator, names, model, GetStem(modelPath), png, &gltf, &notes, &error)) {
      status = ReportError(path + ": " + error);
    } else {
      std::printf("%s: %d nodes, %d key frames, %zu animations, posing %s (%s vertices)\n", path.c_str(),
                  names.nodeCount, names.keyFrameCount, names.animations.size(), modelPath.c_str(),
                  FormatCount(model.vertexCount).c_str());
      // The notes are shown before saving, so they appear even if the file cannot be written.
      for (const std::string& note : notes) ReportNote(note);
      if (!SaveGltfFile(gltf, outPath, &error))
        status = ReportError(error);
      else
        std::printf("wrote %s\n", outPath.c_str());
    }
  }
  ReleaseModel(&model);
  ReleaseAnimation(&animator);
  return status;
}

}  // namespace

// Parses the options, then lets the extension of the input file choose the exporter. Options that
// do not fit that kind of file are refused with the usage text rather than ignored. The form of
// the output is settled later, by the ending SaveGltfFile sees.
int RunExport(int argc, char** argv) {
  ParsedOptions options;
  std::string error;
  // The number beside each option tells whether a value follows it: 1 for a file name, 0 for a
  // plain switch.
  if (!ParseOptions(argc, argv, 1, {{"--model", 1}, {"--texture", 1}, {"--help", 0}, {"-h", 0}}, &options, &error))
    return ReportUsage(error, USAGE);
  // Help is answered before the files are counted, so it works without any file named.
  if (options.Has("--help") || options.Has("-h")) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (options.files.size() != 2) return ReportUsage("export takes a file and the glTF file to write", USAGE);
  const std::string& path = options.files[0];
  const std::string& outPath = options.files[1];
  std::string extension = GetExtension(path);
  // The case of the extension does not matter: "HERO.TMF" is taken as a model too.
  if (strcasecmp(extension.c_str(), "tmf") == 0) {
    if (options.Has("--model")) return ReportUsage("--model goes with an animation (.ani)", USAGE);
    return ExportModel(path, outPath, options);
  }
  if (strcasecmp(extension.c_str(), "lmf") == 0) {
    if (options.Has("--model") || options.Has("--texture"))
      return ReportUsage("a level takes its pictures from its folder; it has no options", USAGE);
    return ExportLevel(path, outPath);
  }
  if (strcasecmp(extension.c_str(), "ani") == 0) return ExportAnimation(path, outPath, options);
  return ReportError(path + ": kelto-data exports models (.tmf), levels (.lmf) and animations (.ani)");
}
