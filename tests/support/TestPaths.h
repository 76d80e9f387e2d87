#pragma once

// Where the tests find the shipped assets and the built executable. Kept in one source file so that the
// build folder's absolute paths do not reach every test's compile line.
namespace mc_test {
const char* AssetsDir();
const char* Binary();
}  // namespace mc_test

#define MC_TEST_ASSETS_DIR ::mc_test::AssetsDir()
#define MC_BINARY ::mc_test::Binary()
