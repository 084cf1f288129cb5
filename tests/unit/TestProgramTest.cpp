// The test programs run one test case per process: asked for more (or for
// a repeat), they refuse before any case runs and say how to run them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RunResult {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // standard output and error together
};

std::string ThisProgram() {
  char path[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, (size_t)n) : std::string();
}

// Runs this test program again with args (no quoting needed: none holds a
// space or a shell character).
RunResult RunThisProgram(const std::vector<std::string>& args) {
  std::string command = ThisProgram();
  for (const std::string& a : args) command += " " + a;
  command += " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

}  // namespace

TEST(TestProgram, RefusesSeveralCasesInOneProcess) {
  RunResult r =
      RunThisProgram({"--gtest_filter=String.StrCopyCopiesTheTerminatingNul:String.FindLastStringTokenTable"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("asked to run 2 test cases in one process"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ctest -R"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--gtest_filter=Suite.Case"), std::string::npos) << r.output;
  // Refused before any case ran.
  EXPECT_EQ(r.output.find("[ RUN      ]"), std::string::npos) << r.output;
}

TEST(TestProgram, RefusesARepeat) {
  RunResult r = RunThisProgram({"--gtest_filter=String.StrCopyCopiesTheTerminatingNul", "--gtest_repeat=2"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("repeat"), std::string::npos) << r.output;
}

TEST(TestProgram, RunsOneCaseAndListsAll) {
  RunResult one = RunThisProgram({"--gtest_filter=String.StrCopyCopiesTheTerminatingNul"});
  EXPECT_EQ(one.status, 0) << one.output;
  EXPECT_NE(one.output.find("[  PASSED  ] 1 test"), std::string::npos) << one.output;
  RunResult list = RunThisProgram({"--gtest_list_tests"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("RefusesSeveralCasesInOneProcess"), std::string::npos);
}
