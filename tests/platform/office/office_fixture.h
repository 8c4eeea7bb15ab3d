#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "support/office_processes.h"
#include "support/temp_dir.h"

// Declares `name` as the value of `result`, a call's Result, once the test has asserted
// that the call succeeded: a failed call stops the test with its message instead of
// handing on a value that means nothing (a null object, a false flag, a zero count).
#define ASSERT_OK_VALUE(name, result)                                             \
  auto name##Result = (result);                                                   \
  ASSERT_TRUE(name##Result.ok()) << #result << ": " << name##Result.call.message; \
  auto name = std::move(name##Result.value)

namespace edorix::platform::office {

// Base of the tests on the real office: one profile root for the test program, so that
// offices start on ready profiles, and the check that no office outlives a test.
class OfficeFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_profiles = new edorix::test::TempDir; }
  static void TearDownTestSuite() {
    delete s_profiles;
    s_profiles = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(edorix::test::fixturesFolder().empty())
        << "the test documents are missing (EDORIX_FIXTURES names tests/fixtures)";
  }

  void TearDown() override {
    m_factory.reset();
    EXPECT_TRUE(edorix::test::processesMentioning(s_profiles->path()).empty())
        << "an office outlived its test";
  }

  // The factory of this test; `deadlineScale` multiplies the deadline of every call.
  AutomationFactory& factory(double deadlineScale = 1.0) {
    if (!m_factory) {
      OfficeSettings settings;
      settings.profileRoot = s_profiles->path();
      settings.deadlineScale = deadlineScale;
      m_factory = createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>());
    }
    return *m_factory;
  }

  // A document of tests/fixtures, e.g. fixture("poi/56278.xlsx").
  static std::string fixture(const std::string& relative) {
    return edorix::test::fixture(relative);
  }
  static const std::string& profiles() { return s_profiles->path(); }

  edorix::test::TempDir m_out;

 private:
  inline static edorix::test::TempDir* s_profiles = nullptr;
  std::unique_ptr<AutomationFactory> m_factory;
};

}  // namespace edorix::platform::office
