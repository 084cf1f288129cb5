// The game's command line: what each option sets, and what is refused.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "core/CommandLine.h"

namespace {

// Feeds argument lists to ParseCommandLine and checks the status it returns, the options it fills
// in and the text it prints. The tests go through Parse, which builds an argv, captures both
// output streams and hands the results back as one Parsed. Status -1 lets the game start, 0 means
// that help or the version was printed, and 2 that the arguments were refused.
struct Parsed {
  int status;
  CommandLine options;
  std::string out, err;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kelto3d");
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so the program name has to be inserted first:
  // inserting later could move the strings.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  Parsed p;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.status = ParseCommandLine((int)args.size(), argv.data(), &p.options);
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  // The strings die with args: keep copies of what the options point at.
  static std::list<std::string> kept;
  // A list never moves its elements, so pointers from earlier calls stay valid as kept grows. The
  // null test matters because a std::string cannot be built from a null pointer.
  if (p.options.runFolder) p.options.runFolder = kept.emplace_back(p.options.runFolder).c_str();
  if (p.options.dataFolder) p.options.dataFolder = kept.emplace_back(p.options.dataFolder).c_str();
  return p;
}

std::string Str(const char* s) { return s ? s : "<none>"; }

TEST(CommandLine, NoOptionsStartsTheGameAsTheSettingsSay) {
  Parsed p = Parse({});
  EXPECT_EQ(p.status, -1);
  EXPECT_EQ(p.options.runFolder, nullptr);
  EXPECT_EQ(p.options.dataFolder, nullptr);
  EXPECT_EQ(p.options.windowMode, -1);
  EXPECT_EQ(p.out + p.err, "");
}

TEST(CommandLine, OptionsThatStartTheGame) {
  const struct {
    std::vector<std::string> args;
    const char* run;
    const char* data;
    // 0 for full screen, 1 for a window, and -1 when neither option was given.
    int windowMode;
  } cases[] = {
      {{"--dir", "games/k"}, "games/k", nullptr, -1},
      {{"--dir=games/k"}, "games/k", nullptr, -1},
      {{"--data", "/usr/share/kelto3d"}, nullptr, "/usr/share/kelto3d", -1},
      {{"--data=/opt/k", "--dir", "run"}, "run", "/opt/k", -1},
      {{"--fullscreen"}, nullptr, nullptr, 0},
      {{"--windowed"}, nullptr, nullptr, 1},
      // The last of a repeated option wins, so a launcher's choice can be overridden.
      {{"--fullscreen", "--windowed"}, nullptr, nullptr, 1},
      {{"--dir", "a", "--dir", "b"}, "b", nullptr, -1},
      // A folder whose name looks like an option is still the folder asked for.
      {{"--dir", "--windowed"}, "--windowed", nullptr, -1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(Str(p.options.runFolder), Str(c.run));
    EXPECT_EQ(Str(p.options.dataFolder), Str(c.data));
    EXPECT_EQ(p.options.windowMode, c.windowMode);
    EXPECT_EQ(p.out + p.err, "");
  }
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithSuccess) {
  for (const char* help : {"--help", "-h"}) {
    // Help ends the parsing where it stands: --bogus after it would otherwise give status 2.
    Parsed p = Parse({"--fullscreen", help, "--bogus"});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, GetUsageText());
    EXPECT_EQ(p.err, "");
  }
  Parsed p = Parse({"--version"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out.rfind("kelto3d ", 0), 0u) << p.out;
  EXPECT_EQ(p.out.back(), '\n');
  // The prefix "kelto3d " is 8 characters and the line feed is 1, so more than 9 means some
  // version text stands between them.
  EXPECT_GT(p.out.size(), 9u);
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsage) {
  const struct {
    std::vector<std::string> args;
    const char* complaint;
  } cases[] = {
      {{"--bogus"}, "unknown option: --bogus"},
      {{"-x"}, "unknown option: -x"},
      {{"--help-me"}, "unknown option: --help-me"},
      {{"--fullscreen=yes"}, "unknown option: --fullscreen=yes"},
      {{"--directory", "x"}, "unknown option: --directory"},
      {{"somewhere"}, "unexpected argument"},
      {{"--dir"}, "--dir needs a folder"},
      {{"--dir="}, "--dir needs a folder"},
      {{"--data"}, "--data needs a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, 2);
    // The usage goes to stdout when asked for, but to stderr when it comes with a complaint.
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find(c.complaint), std::string::npos) << p.err;
    EXPECT_NE(p.err.find(GetUsageText()), std::string::npos) << p.err;
  }
}

}  // namespace
