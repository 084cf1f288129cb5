// The real game under X with real key presses: holding up changes the
// picture, a paused game holds still, Escape quits with 0 and writes settings.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string BuildDir() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir(exe, n > 0 ? (size_t)n : 0);
  return dir.substr(0, dir.rfind('/'));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Screenshot of the whole screen as raw RGB bytes.
std::string Shot(const std::string& folder, const char* name) {
  std::string path = folder + "/" + name + ".rgb";
  std::string cmd = "import -window root -depth 8 rgb:" + path;
  if (std::system(cmd.c_str()) != 0) return "";
  return ReadFile(path);
}

void Keys(const char* args) { std::system((std::string("xdotool ") + args).c_str()); }

}  // namespace

TEST(MainGameE2E, PlaysPausesAndQuits) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::string build = BuildDir();
  char folderTemplate[] = "/tmp/kelto-e2e-XXXXXX";
  std::string folder = mkdtemp(folderTemplate);
  ASSERT_EQ(std::system(("cp -r " + build + "/game/Data " + folder + "/").c_str()), 0);
  std::string game = build + "/kelto3d";

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(99);
    // Leaks held by Mesa and X until exit are suppressed by library name.
    std::string supp = __FILE__;
    supp = "suppressions=" + supp.substr(0, supp.rfind("/e2e/")) + "/lsan.supp";
    setenv("LSAN_OPTIONS", supp.c_str(), 1);
    execl(game.c_str(), game.c_str(), (char*)nullptr);
    _exit(98);
  }
  sleep(5);
  std::string start = Shot(folder, "start");
  ASSERT_FALSE(start.empty());
  Keys("keydown Up");
  sleep(3);
  Keys("keyup Up");
  std::string ran = Shot(folder, "ran");
  EXPECT_NE(start, ran);
  // Held for a few frames: the game reads the keyboard state once a frame.
  Keys("keydown Return sleep 0.2 keyup Return");
  sleep(1);
  std::string paused1 = Shot(folder, "paused1");
  sleep(1);
  std::string paused2 = Shot(folder, "paused2");
  EXPECT_EQ(paused1, paused2);
  Keys("key Escape");
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(100000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(ReadFile(folder + "/settings.ini").empty());
  std::system(("rm -rf " + folder).c_str());
}
