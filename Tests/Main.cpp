/*
 * Enters the private environment before GoogleTest starts and any test runs.
 */
#include <gtest/gtest.h>

#include "Tests/Support/Environment.h"

int main(int argc, char** argv) {
  zv::test::enterPrivateEnvironment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
