// A 10 MB INI file of 100,000 keys: loading it, querying every key as mod
// discovery does, and writing it back as SaveMods does; and the whole mod
// discovery over a modconfig.ini that size. Reading the file's bytes alone is
// the reference, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/Ini.h"
#include "config/Userdata.h"
#include "mods/ModAPI.h"

namespace {

namespace fs = std::filesystem;

const int KEYS = 100000;

// Key i of the file: 60 characters, as long as a plain mod folder name gets.
std::string MakeKey(int i) {
  std::string key = "Mod" + std::to_string(i) + "_";
  key.resize(60, 'x');
  return key;
}

// "[mods]" and 100,000 lines of 100 bytes: a key, "=true" and a comment after
// a tab, which ends the value.
std::string MakeBigIni() {
  std::string text = "[mods]\n";
  const std::string tail = "=true\t# " + std::string(31, '-') + "\n";
  text.reserve(size_t(KEYS) * 100 + 8);
  for (int i = 0; i < KEYS; ++i) text += MakeKey(i) + tail;
  return text;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool good = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && good;
}

// A scratch folder holding the big file, made once for all the benchmarks.
struct BigIniFolder {
  std::string folder;
  std::string path;
  size_t bytes = 0;
  BigIniFolder() {
    folder = "/tmp/kelto-bench-ini-" + std::to_string(getpid());
    fs::create_directories(folder);
    path = folder + "/big.ini";
    std::string text = MakeBigIni();
    bytes = text.size();
    if (!WriteWhole(path, text)) path.clear();
  }
  ~BigIniFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

BigIniFolder& GetBigIni() {
  static BigIniFolder big;
  return big;
}

// The reference: the file's bytes read into memory, nothing parsed.
void BM_IniReadBytesOnly(benchmark::State& state) {
  BigIniFolder& big = GetBigIni();
  std::vector<char> buffer(big.bytes);
  for (auto _ : state) {
    FILE* file = std::fopen(big.path.c_str(), "rb");
    size_t got = file ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
    if (file) std::fclose(file);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big.bytes));
}
BENCHMARK(BM_IniReadBytesOnly)->Unit(benchmark::kMillisecond);

void BM_IniLoad10MB(benchmark::State& state) {
  BigIniFolder& big = GetBigIni();
  for (auto _ : state) {
    IniParser ini(big.path.c_str());
    if (ini.items.size() != size_t(KEYS)) state.SkipWithError("the file did not read whole");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big.bytes));
}
BENCHMARK(BM_IniLoad10MB)->Unit(benchmark::kMillisecond);

// Every key looked up by name, as mod discovery reads each modconfig.ini line.
void BM_IniQueryEveryKey(benchmark::State& state) {
  IniParser ini(GetBigIni().path.c_str());
  for (auto _ : state) {
    int on = 0;
    for (const IniParser::ConfigItem& item : ini.items) {
      bool active = false;
      ini.GetBool("mods", item.key, &active);
      on += active;
    }
    if (on != KEYS) state.SkipWithError("a key was not found");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * KEYS);
}
BENCHMARK(BM_IniQueryEveryKey)->Unit(benchmark::kMillisecond);

// A new list of 100,000 keys set one by one and written, as SaveMods does.
void BM_IniSetAndWrite10MB(benchmark::State& state) {
  BigIniFolder& big = GetBigIni();
  std::vector<std::string> keys;
  for (int i = 0; i < KEYS; ++i) keys.push_back(MakeKey(i));
  std::string out = big.folder + "/written.ini";
  for (auto _ : state) {
    IniParser ini;
    for (const std::string& key : keys) ini.SetBool("mods", key.c_str(), true);
    ini.Write(out.c_str());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * KEYS);
}
BENCHMARK(BM_IniSetAndWrite10MB)->Unit(benchmark::kMillisecond);

// The three together: the figure to hold against "well under a second".
void BM_IniLoadQueryWrite10MB(benchmark::State& state) {
  BigIniFolder& big = GetBigIni();
  std::string out = big.folder + "/round.ini";
  for (auto _ : state) {
    IniParser ini(big.path.c_str());
    IniParser config;
    for (const IniParser::ConfigItem& item : ini.items) {
      bool active = false;
      ini.GetBool("mods", item.key, &active);
      config.SetBool("mods", item.key, active);
    }
    config.Write(out.c_str());
  }
}
BENCHMARK(BM_IniLoadQueryWrite10MB)->Unit(benchmark::kMillisecond);

// The game's own start-up and exit over that modconfig.ini: 100,000 keys
// naming no mod folder, beside two real mods.
void BM_InitModsWith10MBModconfig(benchmark::State& state) {
  BigIniFolder& big = GetBigIni();
  std::string game = big.folder + "/game";
  fs::create_directories(game + "/mods/RealA/Data");
  fs::create_directories(game + "/mods/RealB/Data");
  WriteWhole(game + "/mods/RealA/mod.ini", "Name=A\n");
  WriteWhole(game + "/mods/RealB/mod.ini", "Name=B\n");
  std::string text = MakeBigIni();
  fs::path old = fs::current_path();
  fs::current_path(game);
  for (auto _ : state) {
    state.PauseTiming();
    WriteWhole("mods/modconfig.ini", text);  // SaveMods keeps only the real mods
    state.ResumeTiming();
    InitMods();
    SaveMods();
    if (modList.size() != 2) state.SkipWithError("the two mods were not found");
  }
  fs::current_path(old);
}
BENCHMARK(BM_InitModsWith10MBModconfig)->Unit(benchmark::kMillisecond);

}  // namespace
