// libFuzzer target: the whole mod discovery (InitMods, the redirection,
// SaveMods) over a folder tree built from the input, which must never crash,
// hang or read out of bounds. The input is a script, one entry a line:
//   D path            a folder
//   F path<TAB>text   a file ('|' in the text stands for a line break)
//   L path<TAB>to     a symbolic link to a relative path, or to "/dev/zero"
//   P path            a FIFO
// Paths are relative to a scratch folder and may not climb out of it; the
// tree is removed after each input.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "config/Userdata.h"
#include "mods/ModAPI.h"

namespace fs = std::filesystem;

namespace {

// Bounds that keep one input to a few milliseconds of file system work.
const int ENTRY_LIMIT = 32;
const size_t PATH_LIMIT = 160;

// A path that stays inside the scratch folder: relative, no "." or ".."
// component, no empty one.
bool IsInsidePath(const std::string& path) {
  if (path.empty() || path.size() > PATH_LIMIT || path[0] == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void MakeEntry(char op, const std::string& path, const std::string& payload) {
  std::error_code ignored;
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ignored);
  switch (op) {
    case 'D': fs::create_directories(target, ignored); break;
    case 'F': {
      std::string text = payload;
      for (char& c : text)
        if (c == '|') c = '\n';
      WriteScratchFile(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
      break;
    }
    case 'L':
      if (payload == "/dev/zero" || IsInsidePath(payload)) fs::create_symlink(payload, target, ignored);
      break;
    case 'P': mkfifo(path.c_str(), 0644); break;
  }
}

void BuildTree(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  for (int entries = 0; at < script.size() && entries < ENTRY_LIMIT; ++entries) {
    size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(at, end - at);
    at = end + 1;
    if (line.size() < 3 || line[1] != ' ' || line.find('\0') != std::string::npos) continue;
    size_t tab = line.find('\t');
    std::string path = line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2);
    std::string payload = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (IsInsidePath(path)) MakeEntry(line[0], path, payload);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder(nullptr, true);  // SaveMods syncs every file it writes
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BuildTree(data, size);
  Settings.skipStartMenuSaved = false;
  InitMods();
  static const char* const REQUESTS[] = {"Data/Title/Logo.png", "Data/Characters/Dravo.tmf",
                                         "data/levels/testzone/act1.lmf"};
  for (const char* request : REQUESTS) {
    char path[264];
    snprintf(path, sizeof(path), "%s", request);
    ModFilePath(path);
  }
  SaveMods();
  modList.clear();
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", ignored)) fs::remove_all(entry.path(), ignored);
  return 0;
}
