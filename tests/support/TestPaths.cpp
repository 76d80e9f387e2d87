/*
 * Hands the build's two path macros to tests as functions.
 */
#include "support/TestPaths.h"

namespace mc_test {
const char* AssetsDir() {
  return MC_TEST_ASSETS_DIR_VALUE;
}
const char* Binary() {
  return MC_BINARY_VALUE;
}
}  // namespace mc_test
