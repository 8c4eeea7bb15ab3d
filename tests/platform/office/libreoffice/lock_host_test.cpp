// A lock file names its office's host by whatever name that machine gave it: the short
// name, the full name or another letter case all mean this machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "platform/office/libreoffice/read_only.h"
#include "support/temp_dir.h"

namespace edorix::platform::office {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A lock of this machine whose office no longer runs is stale, however the host is
// written; a lock of another machine counts, as it cannot be checked.
TEST(LockHost, EveryNameOfThisMachineCountsAsThisMachine) {
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  const std::string host = name;
  const std::string shortName = host.substr(0, host.find('.'));
  edorix::test::TempDir dir;
  const std::string book = dir / "book.xlsx";
  edorix::test::writeFile(book, "x");
  const std::string profile = "file://" + dir.path() + "/gone%20profile";

  const std::pair<std::string, bool> cases[] = {
      {host, false},
      {shortName, false},
      {shortName + ".corp.example.org", false},
      {upper(shortName) + ".CORP.EXAMPLE.ORG", false},
      {"x" + shortName, true},
      {"other-" + shortName + ".corp.example.org", true},
  };
  for (const auto& [written, locked] : cases) {
    edorix::test::writeFile(lockFilePath(book), ",ann," + written + ",today," + profile + ";");
    EXPECT_EQ(lockedByAnotherOffice(book), locked) << "lock written by host " << written;
  }
}

}  // namespace
}  // namespace edorix::platform::office
