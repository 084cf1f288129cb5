#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The game keeps its state in globals that the tests drive and nothing
// resets, so each test case runs in a process of its own (CTest does that).
// Several cases in one process would fail for no fault of their own; asked
// for that, the program refuses before any case runs and says how to run them.
class OneCasePerProcess : public testing::EmptyTestEventListener {
 public:
  explicit OneCasePerProcess(const char* program) : program_(program) {}

  void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override {
    int cases = unit.test_to_run_count();
    if (iteration == 0 && cases <= 1 && GTEST_FLAG_GET(repeat) == 1) return;
    if (GTEST_FLAG_GET(repeat) != 1)
      fprintf(stderr, "%s: asked to repeat test cases in one process.\n", program_);
    else
      fprintf(stderr, "%s: asked to run %d test cases in one process.\n", program_, cases);
    fprintf(stderr,
            "The cases share the game's globals, which nothing resets between them, so each\n"
            "must run once, in a process of its own. Run them through CTest:\n"
            "    cd build-test && ctest -R 'Suite\\.'     (every case of a suite)\n"
            "or one case per run:\n"
            "    %s --gtest_filter=Suite.Case\n"
            "(--gtest_list_tests lists the cases).\n",
            program_);
    fflush(stderr);
    _exit(2);
  }

 private:
  const char* program_;
};

}  // namespace

int main(int argc, char** argv) {
  // Tests and the programs they start read these; a value set by hand wins.
  setenv("KELTO_SOURCE_DIR", KELTO_SOURCE_DIR, 0);
  setenv("KELTO_BINARY_DIR", KELTO_BINARY_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new OneCasePerProcess(argv[0]));
  return RUN_ALL_TESTS();
}
