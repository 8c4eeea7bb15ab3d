// Test entry point: one QApplication for the whole test executable, so window
// tests and logic tests share one main.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  // ctest shows the program as skipped on this line (SKIP_REGULAR_EXPRESSION in
  // cmake/EdorixHelpers.cmake); it never appears when a test failed, so a skip cannot
  // hide a failure.
  const auto& unit = *::testing::UnitTest::GetInstance();
  if (status == 0 && unit.skipped_test_count() > 0) {
    std::printf("[ EDORIX SKIPPED ] %d of %d tests skipped, none failed\n",
                unit.skipped_test_count(), unit.test_to_run_count());
  }
  return status;
}
