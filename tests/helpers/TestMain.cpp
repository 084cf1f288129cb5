#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests and the programs they start read these; a value set by hand wins.
  setenv("KELTO_SOURCE_DIR", KELTO_SOURCE_DIR, 0);
  setenv("KELTO_BINARY_DIR", KELTO_BINARY_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
