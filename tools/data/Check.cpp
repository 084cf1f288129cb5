// kelto-data check PATH...: for every data file the game would load from
// PATH, whether the game's own loader accepts it and, if not, why; for the
// level, the animation and the menus also what would make them play other
// than meant.
//
// PATH is one of:
// - a data file (.tmf, .lmf, .ani, .png, .mdf, an act's Act<n>.ini layout),
//   checked alone (an .ani with the .tmf of the same name beside it, or the
//   model given by --model);
// - a Data folder: the game's fixed start-up list, then the level, layout
//   and textures of every act the zone list names, looked up in it exactly
//   as the game opens its own files (letter case matters);
// - a game folder (holding Data): the same list, each file found through the
//   game's own mod discovery and redirection, so switched-on mods count;
// - a mod folder (holding mod.ini): the files of the list the mod replaces,
//   found as the game finds them (letter case ignored). A mod inside a game's
//   mods folder is taken through the game's own mod reading; the files it
//   leaves to the game come from that game's Data.
// Files are read whole and handed to the loaders' from-memory forms, which
// are the loaders the game runs; nothing is written anywhere.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Check.h"
#include "Commands.h"
#include "mods/ModAPI.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/Zone.h"

namespace fs = std::filesystem;

// ---- The report -------------------------------------------------------------

static void PrintLine(CheckReport* report, const char* lead, const char* format, va_list args) {
  std::printf("%s: %s", report->file.c_str(), lead);
  std::vprintf(format, args);
  std::printf("\n");
}

void BeginCheckedFile(CheckReport* report, const std::string& shown) {
  report->file = shown;
  report->fileFaults = 0;
  report->files++;
}

void BeginCheckedFolder(CheckReport* report, const std::string& shown) {
  report->file = shown;
  report->fileFaults = 0;
}

void EndCheckedFile(CheckReport* report) {
  if (report->fileFaults > 0) report->faultyFiles++;
  report->fileFaults = 0;
}

void ReportFault(CheckReport* report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLine(report, "", format, args);
  va_end(args);
  report->faults++;
  report->fileFaults++;
}

void ReportNote(CheckReport* report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLine(report, "note: ", format, args);
  va_end(args);
  report->notes++;
}

void ReportAccepted(CheckReport* report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLine(report, "ok, ", format, args);
  va_end(args);
}

bool CountGroupFault(CheckReport* report, FaultGroup* group) {
  group->count++;
  if (group->count > FAULT_GROUP_SHOWN) {
    // Counted as faults all the same; only the printing stops.
    report->faults++;
    report->fileFaults++;
    return false;
  }
  return true;
}

void EndFaultGroup(CheckReport* report, const FaultGroup* group) {
  if (group->count > FAULT_GROUP_SHOWN) {
    std::printf("%s: ... and %d more %s\n", report->file.c_str(), group->count - FAULT_GROUP_SHOWN, group->what);
  }
}

namespace {

// ---- The files the game loads -----------------------------------------------

enum FileKind {
  KIND_PICTURE,
  KIND_MODEL,
  KIND_LEVEL,
  KIND_ANIMATION,
  KIND_CHARACTER_MENU,
  KIND_ZONE_MENU,
  KIND_LAYOUT
};

struct GameFile {
  const char* path;  // as the game asks for it
  FileKind kind;
  const char* loss;  // what the player sees when the game refuses it or finds none
};

// The start-up list: the window's icon, the render device's four pictures, then the object,
// level and font sets in the order the game loads them, then the two menus.
const GameFile GAME_FILES[] = {
    {"Data/Icon.png", KIND_PICTURE, "the window shows no icon of its own"},
    {"Data/Levels/TestZone/BG.png", KIND_PICTURE, "the sky is drawn without its picture"},
    {"Data/Characters/Dravo.png", KIND_PICTURE, "the player is drawn without its picture"},
    {"Data/Title/Logo.png", KIND_PICTURE, "the title logo is drawn without its picture"},
    {"Data/Objects/Shadow.png", KIND_PICTURE, "drop shadows are drawn as plain dark squares"},
    {"Data/Title/Logo.tmf", KIND_MODEL, "the title screen shows no logo"},
    {"Data/Levels/TestZone/BG.tmf", KIND_MODEL, "there is no sky"},
    {"Data/Characters/Dravo.tmf", KIND_MODEL, "the player is invisible"},
    {"Data/Characters/Ball.tmf", KIND_MODEL, "the rolling player's ball is invisible"},
    {"Data/Characters/Dravo.ani", KIND_ANIMATION, "the player never moves its limbs"},
    {"Data/Objects/General/Ring.tmf", KIND_MODEL, "the rings are invisible"},
    {"Data/Objects/General/Ring.png", KIND_PICTURE, "the rings are drawn without their picture"},
    {"Data/Objects/General/Spring.tmf", KIND_MODEL, "the springs are invisible"},
    {"Data/Objects/General/Spring.png", KIND_PICTURE, "the springs are drawn without their picture"},
    {"Data/Objects/General/Sparkle.png", KIND_PICTURE, "a collected ring sparkles as a plain white square"},
    {"Data/Levels/TestZone/Act1.lmf", KIND_LEVEL, "there is no level: the player falls forever"},
    {"Data/Levels/TestZone/Lev01.png", KIND_PICTURE, "level layers of texture number 0 are drawn without a picture"},
    {"Data/Levels/TestZone/Lev02.png", KIND_PICTURE, "level layers of texture number 1 are drawn without a picture"},
    {"Data/Levels/TestZone/Lev03.png", KIND_PICTURE, "level layers of texture number 2 are drawn without a picture"},
    {"Data/Levels/TestZone/Lev04.png", KIND_PICTURE, "level layers of texture number 3 are drawn without a picture"},
    {"Data/Levels/TestZone/Lev05.png", KIND_PICTURE, "level layers of texture number 4 are drawn without a picture"},
    {"Data/Levels/TestZone/Lev06.png", KIND_PICTURE, "level layers of texture number 5 are drawn without a picture"},
    {"Data/Title/MText.png", KIND_PICTURE, "no text is readable: the font has no picture"},
    {"Data/Title/Characters.mdf", KIND_CHARACTER_MENU, "the character list is empty"},
    {"Data/Title/Zones.mdf", KIND_ZONE_MENU, "the zone list is empty"},
};

const char LEVEL_TEXTURE_FOLDER[] = "Data/Levels/TestZone/Lev0";
const char ANIMATION_PATH[] = "Data/Characters/Dravo.ani";
const char ANIMATED_MODEL_PATH[] = "Data/Characters/Dravo.tmf";

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EndsWith(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The kind of a data file named on the command line, from its name; false
// for a name the game never gives a data file.
bool FindKindByName(const std::string& path, FileKind* kind) {
  std::string name = LowerAscii(fs::path(path).filename().string());
  if (EndsWith(name, ".png"))
    *kind = KIND_PICTURE;
  else if (EndsWith(name, ".tmf"))
    *kind = KIND_MODEL;
  else if (EndsWith(name, ".lmf"))
    *kind = KIND_LEVEL;
  else if (EndsWith(name, ".ani"))
    *kind = KIND_ANIMATION;
  else if (name == "zones.mdf")
    *kind = KIND_ZONE_MENU;
  else if (name.compare(0, 3, "act") == 0 && EndsWith(name, ".ini"))
    *kind = KIND_LAYOUT;
  else if (EndsWith(name, ".mdf"))
    *kind = KIND_CHARACTER_MENU;
  else
    return false;
  return true;
}

// Reads a whole file as the game's LoadFile does, but never waits on one that
// is not a plain file; false, with the reason recorded, when it cannot.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  ClearLoadFailure();
  bytes->clear();
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size >= INT32_MAX) {
    RefuseUnreadableFile(path.c_str());
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    RefuseUnreadableFile(path.c_str());
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), file);
  bool ok = got == bytes->size() && std::fgetc(file) == EOF;
  std::fclose(file);
  if (!ok) RefuseLoadWhole("cannot be read whole (it changed or failed while being read)");
  return ok;
}

// ---- Checking one file ------------------------------------------------------

// What one run of the check knows across files.
struct CheckState {
  CheckReport report;
  std::string modelOption;  // --model, for an .ani named alone
  // The texture numbers the last accepted level uses; a missing level picture
  // that no layer uses is no fault.
  bool levelRead = false;
  bool levelUsesTexture[LEVEL_LAYER_LIMIT] = {};
};

// Where a file was found: its path on disk and its name as shown.
struct FoundFile {
  std::string disk;
  std::string shown;
};

void ReportUnreadable(CheckReport* report, const char* loss) {
  const char* why = GetLoadFailureReason();
  if (loss) {
    ReportFault(report, "%s, so %s", why ? why : "cannot be read", loss);
  } else {
    ReportFault(report, "%s", why ? why : "cannot be read");
  }
}

// A refusal by the game's loader: the reason (byte and rule) and what follows.
void ReportRefused(CheckReport* report, const char* loss) {
  const char* why = GetLoadFailureReason();
  ReportFault(report, "%s. The game refuses the whole file%s%s.", why ? why : "refused", loss ? ": " : "",
              loss ? loss : "");
}

// Bytes after what the loader read: counts cut to 16 bits, or just left over.
void NoteUnreadTail(CheckReport* report, const std::vector<uint8_t>& bytes, bool level) {
  const size_t tail = FindUnreadTail(bytes, level);
  if (tail > 0 && !ExplainWrappedCounts(report, bytes, level)) {
    ReportNote(report, "the last %zu bytes follow the last %s and are never read", tail, level ? "block" : "index");
  }
}

void CheckModelFile(CheckState* state, const std::vector<uint8_t>& bytes, const char* loss) {
  TMF model;
  if (!ReadModel(&model, bytes.data(), bytes.size())) {
    ReportRefused(&state->report, loss);
    ExplainWrappedCounts(&state->report, bytes, false);
    return;
  }
  ReportAccepted(&state->report, "a model of %d %s and %d %s", model.vertexCount,
                 model.vertexCount == 1 ? "vertex" : "vertices", model.indexCount / 3,
                 model.indexCount == 3 ? "triangle" : "triangles");
  ReleaseModel(&model);
  NoteUnreadTail(&state->report, bytes, false);
}

// The start of the layout beside the level (the same name, ending in .ini),
// when there is one; the origin otherwise.
void FindCheckedStart(const std::string& levelPath) {
  CheckedStart[0] = CheckedStart[1] = CheckedStart[2] = 0.0f;
  size_t dot = levelPath.find_last_of('.');
  if (dot == std::string::npos || levelPath.find('/', dot) != std::string::npos) return;
  LevelLayout* layout = new LevelLayout();
  if (ReadLevelLayoutFile(layout, (levelPath.substr(0, dot) + ".ini").c_str())) {
    CheckedStart[0] = layout->startX;
    CheckedStart[1] = layout->startY;
    CheckedStart[2] = layout->startZ;
  }
  delete layout;
}

void CheckLevelFile(CheckState* state, const std::vector<uint8_t>& bytes, const char* loss) {
  if (!ReadLevelModel(&LevelModel, bytes.data(), bytes.size())) {
    ReportRefused(&state->report, loss);
    ExplainWrappedCounts(&state->report, bytes, true);
    ReleaseLevelModel(&LevelModel);
    return;
  }
  const LMF& level = LevelModel;
  long triangles = 0;
  for (int l = 0; l < level.layerCount; ++l)
    for (int r = 0; r < level.rows; ++r)
      for (int c = 0; c < level.columns; ++c) triangles += level.cells[l][r][c].indexCount / 3;
  ReportAccepted(&state->report, "a level of %d by %d cells from x %g, z %g, %d layer%s, %ld triangle%s", level.columns,
                 level.rows, level.originX, level.originZ, level.layerCount, level.layerCount == 1 ? "" : "s",
                 triangles, triangles == 1 ? "" : "s");
  NoteUnreadTail(&state->report, bytes, true);
  state->levelRead = true;
  std::memset(state->levelUsesTexture, 0, sizeof state->levelUsesTexture);
  for (int l = 0; l < level.layerCount; ++l) state->levelUsesTexture[level.layerTexture[l]] = true;
  CheckLevelGeometry(&state->report);
  ReleaseLevelModel(&LevelModel);
}

// model: where the animated model was found (empty disk path when nowhere).
void CheckAnimationFile(CheckState* state, const std::vector<uint8_t>& bytes, const char* loss,
                        const FoundFile& model) {
  Animator* animator = new Animator;
  if (!ReadAnimation(animator, bytes.data(), bytes.size())) {
    ReportRefused(&state->report, loss);
    delete animator;
    return;
  }
  int animations = 0;
  for (const AnimationEntry& entry : animator->animations) animations += entry.frameCount > 0;
  ReportAccepted(&state->report, "an animation of %d nodes and %d key frames, %d animations with frames", bytes[0],
                 bytes[1] | bytes[2] << 8, animations);
  TMF tmf{};
  bool haveModel = false;
  if (model.disk.empty()) {
    ReportNote(&state->report, "no model to check its vertex numbers against (name one with --model)");
  } else {
    std::vector<uint8_t> modelBytes;
    haveModel = ReadWholeFile(model.disk, &modelBytes) && ReadModel(&tmf, modelBytes.data(), modelBytes.size());
    if (!haveModel) {
      ReportNote(&state->report, "its model %s cannot be loaded, so its vertex numbers were not checked",
                 model.shown.c_str());
    }
  }
  CheckAnimationAgainstModel(&state->report, animator, bytes, haveModel ? &tmf : nullptr, model.shown);
  ReleaseModel(&tmf);
  ReleaseAnimation(animator);
  delete animator;
}

// An act's layout, read as the game reads it: the lines it would skip and
// the objects past the start slots are faults, since the act would not
// start as its author placed it.
void CheckLayoutFile(CheckState* state, const std::string& disk) {
  LevelLayout* layout = new LevelLayout();
  ReadLevelLayoutFile(layout, disk.c_str());
  int rings = 0;
  for (int i = 0; i < layout->objectCount; i++) rings += layout->objects[i].kind == OBJECT_RING;
  ReportAccepted(&state->report, "a layout starting at x %g, y %g, z %g, with %d ring%s and %d spring%s",
                 layout->startX, layout->startY, layout->startZ, rings, rings == 1 ? "" : "s",
                 layout->objectCount - rings, layout->objectCount - rings == 1 ? "" : "s");
  if (layout->skippedLines > 0) {
    ReportFault(&state->report,
                "%d line%s of [Objects] %s skipped: write each as Ring<any>=x, y, z or Spring<any>=x, y, z with "
                "three finite numbers",
                layout->skippedLines, layout->skippedLines == 1 ? "" : "s", layout->skippedLines == 1 ? "is" : "are");
  }
  if (layout->refusedObjects > 0) {
    ReportFault(&state->report, "%d object%s past the first %d %s left out: an act places at most %d",
                layout->refusedObjects, layout->refusedObjects == 1 ? "" : "s", (int)LAYOUT_OBJECT_LIMIT,
                layout->refusedObjects == 1 ? "is" : "are", (int)LAYOUT_OBJECT_LIMIT);
  }
  delete layout;
}

// Checks one file. loss is what the player sees when it fails (null for a
// file named alone); model is the animated model for an .ani.
void CheckFile(CheckState* state, const FoundFile& file, FileKind kind, const char* loss, const FoundFile& model) {
  BeginCheckedFile(&state->report, file.shown);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file.disk, &bytes)) {
    ReportUnreadable(&state->report, loss);
  } else if (kind == KIND_PICTURE) {
    int width, height;
    if (ReadTexture(bytes.data(), bytes.size(), &width, &height)) {
      ReportAccepted(&state->report, "a picture of %d by %d pixels", width, height);
    } else {
      ReportRefused(&state->report, loss);
    }
  } else if (kind == KIND_MODEL) {
    CheckModelFile(state, bytes, loss);
  } else if (kind == KIND_LEVEL) {
    FindCheckedStart(file.disk);
    CheckLevelFile(state, bytes, loss);
  } else if (kind == KIND_ANIMATION) {
    CheckAnimationFile(state, bytes, loss, model);
  } else if (kind == KIND_LAYOUT) {
    CheckLayoutFile(state, file.disk);
  } else {
    CheckMenuText(&state->report, bytes, kind == KIND_ZONE_MENU);
  }
  EndCheckedFile(&state->report);
}

// ---- Folders -------------------------------------------------------------------

enum SourceKind { SOURCE_DATA, SOURCE_REDIRECTED, SOURCE_MOD_WALK };

// Where the files the game asks for come from in the folder being checked.
struct FileSource {
  SourceKind kind;
  std::string shownRoot;   // the PATH as given, for shown names
  std::string root;        // its absolute form
  std::string dataFolder;  // SOURCE_DATA: the Data folder
  // SOURCE_REDIRECTED: the working directory is the game folder and the game's
  // own redirection (modList) finds each file. modOnly: only the files a mod
  // replaces are checked; the rest are the game's own.
  bool modOnly = false;
  // SOURCE_MOD_WALK: the mod's files by lower-case game path, and the Data
  // folder of the game around it (empty when none) for the files it leaves.
  std::map<std::string, std::string> modFiles;
  std::string fallbackData;
};

FileSource MakeSource(SourceKind kind, const std::string& shownRoot, const std::string& root) {
  FileSource source;
  source.kind = kind;
  source.shownRoot = shownRoot;
  source.root = root;
  return source;
}

// The name to show for a path on disk: below the checked folder it is shown
// from the folder as the user named it.
std::string ShowPath(const FileSource* source, const std::string& disk, const std::string& base) {
  std::string absolute = disk[0] == '/' ? disk : base + "/" + disk;
  fs::path relative = fs::path(absolute).lexically_relative(source->root);
  if (!relative.empty() && relative.native().compare(0, 2, "..") != 0) {
    return (fs::path(source->shownRoot) / relative).lexically_normal().string();
  }
  return fs::path(absolute).lexically_normal().string();
}

// Finds the file the game would open for gamePath. provided tells whether the
// checked folder itself holds it (a mod's own file) rather than the game.
bool FindGameFile(const FileSource* source, const char* gamePath, FoundFile* found, bool* provided) {
  *provided = true;
  std::string rest = gamePath + 5;  // after "Data/"
  if (source->kind == SOURCE_DATA) {
    found->disk = source->dataFolder + "/" + rest;
    found->shown = (fs::path(source->shownRoot) / rest).lexically_normal().string();
    return true;
  }
  if (source->kind == SOURCE_REDIRECTED) {
    char buffer[PATH_BUFFER_SIZE];
    if (!PrepareDataPath(buffer, gamePath)) return false;
    *provided = !source->modOnly || std::strcmp(buffer, gamePath) != 0;
    found->disk = buffer;
    found->shown = ShowPath(source, buffer, fs::current_path().string());
    return true;
  }
  auto it = source->modFiles.find(LowerAscii(gamePath));
  if (it != source->modFiles.end()) {
    found->disk = it->second;
    found->shown = ShowPath(source, it->second, source->root);
    return true;
  }
  *provided = false;
  if (source->fallbackData.empty()) return false;
  found->disk = source->fallbackData + "/" + rest;
  found->shown = found->disk;
  return true;
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// A folder's entry whose name matches name whatever its letter case (the
// bytewise first of several), as the game's mod discovery finds it; empty
// when there is none.
std::string FindEntryAnyCase(const std::string& folder, const std::string& name) {
  std::string found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string entryName = entry.path().filename().string();
    if (LowerAscii(entryName) == LowerAscii(name) && (found.empty() || entryName < found)) found = entryName;
  }
  return found.empty() ? found : folder + "/" + found;
}

// The files below a mod's Data folder by their lower-case game path, the
// first met in bytewise order winning, links to folders not followed.
void WalkModData(const std::string& folder, const std::string& key, std::map<std::string, std::string>* files) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    if (fs::is_directory(entry.symlink_status(error))) {
      WalkModData(entry.path().string(), key + LowerAscii(name) + "/", files);
    } else if (fs::is_regular_file(entry.status(error))) {
      files->emplace(key + LowerAscii(name), entry.path().string());
    }
  }
}

// A zone's level, its layout or one of its six textures,
// "Data/Levels/<zone>/Act<act>.lmf" or ".ini", or ".../Lev01.png" to
// "Lev06.png", which the game loads when the zone list names the zone. path is in lower case when anyCase is set.
bool IsZoneFile(const std::string& path, bool anyCase) {
  const std::string levels = anyCase ? "data/levels/" : "Data/Levels/";
  if (path.compare(0, levels.size(), levels) != 0) return false;
  size_t slash = path.find('/', levels.size());
  if (slash == std::string::npos || slash == levels.size() || path.find('/', slash + 1) != std::string::npos)
    return false;
  std::string name = path.substr(slash + 1);
  const std::string act = anyCase ? "act" : "Act", lev = anyCase ? "lev0" : "Lev0";
  if (name.size() > 7 && name.compare(0, 3, act) == 0 && (EndsWith(name, ".lmf") || EndsWith(name, ".ini")))
    return true;
  return name.size() == 9 && name.compare(0, 4, lev) == 0 && name[4] >= '1' && name[4] <= '6' && EndsWith(name, ".png");
}

// Notes every file with a data file's name below folder that the game never
// asks for: a misspelt name or a misplaced folder is the usual cause.
void NoteUnusedFiles(CheckState* state, const FileSource* source, const std::string& folder, bool anyCase) {
  std::error_code error;
  std::vector<std::string> unused;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    FileKind kind;
    if (!it->is_regular_file(error) || !FindKindByName(it->path().string(), &kind)) continue;
    std::string gamePath = "Data/" + it->path().lexically_relative(folder).string();
    bool listed = IsZoneFile(anyCase ? LowerAscii(gamePath) : gamePath, anyCase);
    for (const GameFile& file : GAME_FILES) {
      listed |= anyCase ? LowerAscii(gamePath) == LowerAscii(file.path) : gamePath == file.path;
    }
    if (!listed) unused.push_back(it->path().string());
  }
  std::sort(unused.begin(), unused.end());
  for (const std::string& path : unused) {
    BeginCheckedFolder(&state->report, ShowPath(source, path, source->root));
    ReportNote(&state->report, "the game never loads this file: its name and folder match no file of the game%s",
               anyCase ? "" : " (letter case counts here)");
  }
}

// The acts the zone list names (folder and act of every zone line, once
// each, in list order), read as the title screen reads the file: a carriage
// return ends a line, "^" a field; the title line has no folder.
std::vector<std::pair<std::string, std::string>> ReadZoneActs(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<std::string, std::string>> acts;
  std::vector<std::string> fields(1);
  int line = 0;
  auto endLine = [&]() {
    if (line > 0 && fields.size() >= 4 && fields[3] != "1" && IsZoneNameUsable(fields[1].c_str()) &&
        IsZoneNameUsable(fields[2].c_str())) {
      std::pair<std::string, std::string> act(fields[1], fields[2]);
      if (std::find(acts.begin(), acts.end(), act) == acts.end()) acts.push_back(act);
    }
    fields.assign(1, "");
    line++;
  };
  for (uint8_t b : bytes) {
    if (b == '\r')
      endLine();
    else if (b == '^')
      fields.emplace_back();
    else if (b != '\n')
      fields.back().push_back(char(b));
  }
  return acts;
}

// The level, layout and textures of every act the zone list names beyond
// the start-up level, which the game loads when the player chooses it.
// Returns how many files were checked.
int CheckZoneActs(CheckState* state, const FileSource* source) {
  FoundFile menu;
  bool provided;
  std::vector<uint8_t> bytes;
  if (!FindGameFile(source, "Data/Title/Zones.mdf", &menu, &provided) || !ReadWholeFile(menu.disk, &bytes)) return 0;
  int checked = 0;
  std::vector<std::string> folders = {"TestZone"};  // the start-up list holds its textures
  // The start-up act comes first: the game lays its first game out from it.
  std::vector<std::pair<std::string, std::string>> acts = ReadZoneActs(bytes);
  const std::pair<std::string, std::string> startUp("TestZone", "1");
  acts.erase(std::remove(acts.begin(), acts.end(), startUp), acts.end());
  acts.insert(acts.begin(), startUp);
  for (const auto& act : acts) {
    const std::string base = "Data/Levels/" + act.first + "/";
    // A zone's textures are checked against the level read just before them;
    // with no level read they would only repeat its fault.
    state->levelRead = false;
    if (act.first != "TestZone" || act.second != "1") {
      FoundFile level;
      std::string path = base + "Act" + act.second + ".lmf";
      if (FindGameFile(source, path.c_str(), &level, &provided) && provided) {
        CheckFile(state, level, KIND_LEVEL, "choosing this act keeps the level loaded before", FoundFile());
        checked++;
      }
    }
    FoundFile layout;
    std::string layoutPath = base + "Act" + act.second + ".ini";
    if (FindGameFile(source, layoutPath.c_str(), &layout, &provided) && provided && IsRegularFile(layout.disk)) {
      CheckFile(state, layout, KIND_LAYOUT, nullptr, FoundFile());
      checked++;
    }
    if (!state->levelRead || std::find(folders.begin(), folders.end(), act.first) != folders.end()) continue;
    folders.push_back(act.first);
    for (char n = '1'; n <= '6'; n++) {
      FoundFile picture;
      std::string picturePath = base + "Lev0" + n + ".png";
      if (!FindGameFile(source, picturePath.c_str(), &picture, &provided) || !provided) continue;
      // A picture that no layer of the zone's level uses may be missing.
      if (state->levelRead && !state->levelUsesTexture[n - '1'] && access(picture.disk.c_str(), F_OK) != 0) continue;
      CheckFile(state, picture, KIND_PICTURE, "level layers of this zone are drawn without a picture", FoundFile());
      checked++;
    }
  }
  return checked;
}

// Checks every file of the start-up list that source holds.
void CheckGameFiles(CheckState* state, const FileSource* source) {
  state->levelRead = false;
  int checked = 0;
  for (const GameFile& file : GAME_FILES) {
    FoundFile found;
    bool provided;
    if (!FindGameFile(source, file.path, &found, &provided) || !provided) continue;
    FoundFile model;
    bool modelProvided;
    if (file.kind == KIND_ANIMATION && !FindGameFile(source, ANIMATED_MODEL_PATH, &model, &modelProvided)) {
      model = FoundFile();
    }
    // A level picture that no layer of the level uses may be missing.
    bool levelPicture = std::strncmp(file.path, LEVEL_TEXTURE_FOLDER, sizeof LEVEL_TEXTURE_FOLDER - 1) == 0;
    int texture = levelPicture ? file.path[sizeof LEVEL_TEXTURE_FOLDER - 1] - '1' : 0;
    if (levelPicture && state->levelRead && !state->levelUsesTexture[texture] &&
        access(found.disk.c_str(), F_OK) != 0) {
      continue;
    }
    CheckFile(state, found, file.kind, file.loss, model);
    checked++;
  }
  checked += CheckZoneActs(state, source);
  if (checked == 0) {
    BeginCheckedFolder(&state->report, source->shownRoot);
    ReportNote(&state->report, "holds none of the files the game loads");
  }
}

void CheckDataFolder(CheckState* state, const std::string& shown, const std::string& folder) {
  FileSource source = MakeSource(SOURCE_DATA, shown, folder);
  source.dataFolder = folder;
  if (fs::path(folder).filename() != "Data") {
    BeginCheckedFolder(&state->report, shown);
    ReportNote(&state->report, "the game reads its own files from a folder named exactly Data");
  }
  CheckGameFiles(state, &source);
  NoteUnusedFiles(state, &source, folder, false);
}

// Which mods the game found switched on, and which folders of its mods
// folder it passes over, so that a mod that "does nothing" shows why.
void NoteMods(CheckState* state, const std::string& shown) {
  std::string on, off;
  for (const ModInfo& mod : modList) {
    (mod.active ? on : off) += ((mod.active ? on : off).empty() ? "" : ", ") + mod.folder;
  }
  BeginCheckedFolder(&state->report, shown);
  if (!on.empty()) ReportNote(&state->report, "mods switched on, in priority order: %s", on.c_str());
  if (!off.empty()) {
    ReportNote(&state->report, "mods switched off in mods/modconfig.ini, so not checked here: %s", off.c_str());
  }
  std::string mods = FindEntryAnyCase(".", "mods");
  std::error_code error;
  std::vector<std::string> passed;
  for (const fs::directory_entry& entry : fs::directory_iterator(mods.empty() ? "mods" : mods, error)) {
    std::string name = entry.path().filename().string();
    bool found = false;
    for (const ModInfo& mod : modList) found |= mod.folder == name;
    if (!found && entry.is_directory(error)) passed.push_back(name);
  }
  std::sort(passed.begin(), passed.end());
  for (const std::string& name : passed) {
    BeginCheckedFolder(&state->report, (fs::path(shown) / "mods" / name).lexically_normal().string());
    ReportNote(&state->report,
               "the game does not take this folder as a mod: it needs a readable mod.ini, a plain "
               "name (at most 63 characters, no = ; / tab or line break, not starting with [ or #, no spaces at "
               "either end) and no value in mod.ini over 255 characters");
  }
}

// A game folder: the game's own mod discovery runs in it, so each file comes
// from a switched-on mod where one replaces it.
void CheckGameFolder(CheckState* state, const std::string& shown, const std::string& folder) {
  FileSource source = MakeSource(SOURCE_REDIRECTED, shown, folder);
  std::error_code error;
  fs::current_path(folder, error);
  if (error) {
    BeginCheckedFolder(&state->report, shown);
    ReportFault(&state->report, "cannot be entered (%s)", error.message().c_str());
    EndCheckedFile(&state->report);
    return;
  }
  InitMods();
  NoteMods(state, shown);
  CheckGameFiles(state, &source);
  FileSource base = MakeSource(SOURCE_DATA, shown, folder);
  NoteUnusedFiles(state, &base, folder + "/Data", false);
  modList.clear();
}

// A mod folder: inside a game's mods folder it is read by the game's own mod
// reading; elsewhere its Data folder is walked by the same rules.
void CheckModFolder(CheckState* state, const std::string& shown, const std::string& folder) {
  fs::path path(folder);
  std::string modsFolder = path.parent_path().string();
  std::string game = path.parent_path().parent_path().string();
  std::string name = path.filename().string();
  BeginCheckedFolder(&state->report, shown);
  std::error_code error;
  if (LowerAscii(path.parent_path().filename().string()) == "mods" && (fs::current_path(game, error), !error)) {
    ModInfo mod;
    if (LoadMod(&mod, modsFolder, name, true)) {
      modList.assign(1, mod);
      FileSource source = MakeSource(SOURCE_REDIRECTED, shown, folder);
      source.modOnly = true;
      CheckGameFiles(state, &source);
      modList.clear();
      std::string data = FindEntryAnyCase(folder, "Data");
      if (!data.empty()) NoteUnusedFiles(state, &source, data, true);
      return;
    }
    ReportFault(&state->report,
                "the game does not take this folder as a mod: keep its name plain (at most 63 characters, no = ; / "
                "tab or line break, not starting with [ or #, no spaces at either end), and make mod.ini readable "
                "with no value over 255 characters");
  } else {
    ReportNote(&state->report,
               "this mod is not inside a mods folder: the game only finds mods in the mods folder "
               "of its run folder");
  }
  EndCheckedFile(&state->report);
  FileSource source = MakeSource(SOURCE_MOD_WALK, shown, folder);
  std::string data = FindEntryAnyCase(folder, "Data");
  if (!data.empty() && IsDirectory(data)) WalkModData(data, "data/", &source.modFiles);
  if (IsDirectory(game + "/Data")) source.fallbackData = game + "/Data";
  CheckGameFiles(state, &source);
  if (!data.empty()) NoteUnusedFiles(state, &source, data, true);
}

// A data file named alone: an .ani is checked with --model or the .tmf of the
// same name beside it.
void CheckNamedFile(CheckState* state, const std::string& shown, const std::string& path) {
  FileKind kind;
  if (!FindKindByName(path, &kind)) {
    BeginCheckedFile(&state->report, shown);
    ReportFault(
        &state->report,
        "is not a file the game reads (it reads .tmf, .lmf, .ani, .mdf and .png files, and Act<n>.ini layouts)");
    EndCheckedFile(&state->report);
    return;
  }
  FoundFile model;
  if (kind == KIND_ANIMATION) {
    std::string sibling = fs::path(path).replace_extension(".tmf").string();
    std::string shownSibling = fs::path(shown).replace_extension(".tmf").string();
    if (!state->modelOption.empty()) {
      model = {fs::absolute(state->modelOption).string(), state->modelOption};
    } else if (IsRegularFile(sibling)) {
      model = {sibling, shownSibling};
    }
  }
  CheckFile(state, {path, shown}, kind, nullptr, model);
}

void CheckPath(CheckState* state, const std::string& shown) {
  std::error_code error;
  std::string path = fs::absolute(shown, error).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    BeginCheckedFile(&state->report, shown);
    ReportFault(&state->report, "no such file or folder");
    EndCheckedFile(&state->report);
  } else if (!S_ISDIR(info.st_mode)) {
    CheckNamedFile(state, shown, path);
  } else if (IsRegularFile(path + "/mod.ini")) {
    CheckModFolder(state, shown, path);
  } else if (LowerAscii(fs::path(path).filename().string()) == "data" && IsRegularFile(path + "/../mod.ini")) {
    // A mod's own Data folder stands for the mod.
    CheckModFolder(state, (fs::path(shown) / "..").lexically_normal().string(), fs::path(path).parent_path().string());
  } else if (IsDirectory(path + "/Data")) {
    CheckGameFolder(state, shown, path);
  } else if (LowerAscii(fs::path(path).filename().string()) == "data") {
    CheckDataFolder(state, shown, path);
  } else {
    BeginCheckedFile(&state->report, shown);
    ReportFault(&state->report,
                "is not a data file, a Data folder, a game folder (holding Data) or a mod folder "
                "(holding mod.ini)");
    EndCheckedFile(&state->report);
  }
}

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: kelto-data check [--model MODEL.tmf] PATH...\n"
               "\n"
               "Checks whether the game would load every data file under each PATH as meant.\n"
               "PATH is a data file (.tmf, .lmf, .ani, .png, .mdf, an Act<n>.ini layout), a Data\n"
               "folder, a game folder (holding Data) or a mod folder (holding mod.ini); a folder's\n"
               "files are those loaded at start-up and every act the zone list names, with its\n"
               "layout and textures. For each file it prints one line:\n"
               "'ok' with what the file holds, or why the game refuses it (the byte and the rule).\n"
               "A level is also checked for triangles outside their cell, ground facing down,\n"
               "cracks, and ground under the start point; an animation against its model; a\n"
               "layout for lines the game skips.\n"
               "\n"
               "  --model MODEL.tmf  the model an .ani named alone poses (default: the .tmf of the\n"
               "                     same name beside it)\n"
               "  --help             this text\n"
               "  --                 ends the options (for a PATH that starts with '-')\n"
               "\n"
               "Exit status: 0 when the game would load everything as meant, 1 when not,\n"
               "2 when the command line is wrong.\n");
}

}  // namespace

int RunCheck(int argc, char** argv) {
  CheckState state;
  std::vector<std::string> paths;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      PrintUsage(stdout);
      return 0;
    } else if (options && arg == "--model") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kelto-data check: --model needs a model file after it\n\n");
        PrintUsage(stderr);
        return 2;
      }
      state.modelOption = argv[++i];
    } else if (options && !arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "kelto-data check: unknown option '%s'\n\n", arg.c_str());
      PrintUsage(stderr);
      return 2;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr, "kelto-data check: name at least one PATH to check\n\n");
    PrintUsage(stderr);
    return 2;
  }

  // Game and mod folders are checked from inside, as the game runs there.
  const fs::path start = fs::current_path();
  for (const std::string& path : paths) {
    CheckPath(&state, path);
    std::error_code error;
    fs::current_path(start, error);
    std::fflush(stdout);
  }

  const CheckReport& report = state.report;
  if (report.faults == 0) {
    std::printf("kelto-data check: %d file%s checked, no faults: the game loads everything as meant.\n", report.files,
                report.files == 1 ? "" : "s");
    return 0;
  }
  std::printf(
      "kelto-data check: %d file%s checked, %d with faults (%d fault%s in all): the game would not load "
      "everything as meant.\n",
      report.files, report.files == 1 ? "" : "s", report.faultyFiles, report.faults, report.faults == 1 ? "" : "s");
  return 1;
}
