// What the backend sends to the office: each builder against a table of cases.
#include "platform/office/libreoffice/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace edorix::platform::office {

// Readable properties in test failures.
void PrintTo(const Property& property, std::ostream* out) {
  *out << property.name << '=';
  std::visit(
      [out](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
          *out << (value ? "true" : "false");
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::int16_t>)
          *out << "(short)" << value;
        else
          *out << '"' << value << '"';
      },
      property.value);
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct CommandLineCase {
  const char* what;
  OfficeLaunch launch;
  std::vector<std::string> argv;
};

TEST(OfficeCommandLine, HiddenAndVisibleOfficesOnTheirProfilesAndPipes) {
  const CommandLineCase cases[] = {
      {"hidden office",
       {"/usr/lib/libreoffice/program", "/home/u/.cache/Tarnwellsoft/edorixoffice/hidden-0",
        "edorix_hidden_42_7", false},
       {"/usr/lib/libreoffice/program/soffice.bin", "--headless", "--invisible", "--nologo",
        "--norestore", "--nodefault", "--nolockcheck",
        "-env:UserInstallation=file:///home/u/.cache/Tarnwellsoft/edorixoffice/hidden-0",
        "--accept=pipe,name=edorix_hidden_42_7;urp;StarOffice.ComponentContext"}},
      {"visible office: the start script, with windows",
       {"/opt/lo/program", "/home/u/.cache/Tarnwellsoft/edorixoffice/visible", "edorix_visible_9",
        true},
       {"/opt/lo/program/soffice", "--nologo", "--norestore",
        "-env:UserInstallation=file:///home/u/.cache/Tarnwellsoft/edorixoffice/visible",
        "--accept=pipe,name=edorix_visible_9;urp;StarOffice.ComponentContext"}},
      {"profile path with a blank, non-ASCII letters and URL characters: escaped, not quoted",
       {"/usr/lib/libreoffice/program", "/home/用户/my profile#1%;x", "p", false},
       {"/usr/lib/libreoffice/program/soffice.bin", "--headless", "--invisible", "--nologo",
        "--norestore", "--nodefault", "--nolockcheck",
        "-env:UserInstallation=file:///home/%E7%94%A8%E6%88%B7/my%20profile%231%25%3Bx",
        "--accept=pipe,name=p;urp;StarOffice.ComponentContext"}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(officeCommandLine(c.launch), ElementsAreArray(c.argv)) << c.what;
  }
  EXPECT_EQ(pipeConnection("edorix_hidden_1"), "pipe,name=edorix_hidden_1");
  EXPECT_EQ(pipeSocketPath("edorix_hidden_1", 1000), "/tmp/OSL_PIPE_1000_edorix_hidden_1");
  // As an office on these profiles named its socket (bytes below 16 with one digit).
  EXPECT_EQ(singleOfficePipeName("file:///tmp/explore/ipcprof/hidden-0"),
            "SingleOfficeIPC_a468d2fa739588cdff67d9678821f2ff");
  EXPECT_EQ(singleOfficePipeName("file:///tmp/explore/ipc2/hidden-0"),
            "SingleOfficeIPC_f32c9a67efe59e3c99fdb263aa447");
}

TEST(OfficeProperties, LoadsAreHiddenUnlessVisibleWithoutLinkUpdatesOrMacros) {
  EXPECT_THAT(
      loadProperties(false),
      ElementsAre(Property{"Hidden", true}, Property{"UpdateDocMode", kUpdateDocModeNoUpdate},
                  Property{"MacroExecMode", kMacroExecModeNeverExecute}));
  EXPECT_THAT(
      loadProperties(true),
      ElementsAre(Property{"Hidden", false}, Property{"UpdateDocMode", kUpdateDocModeNoUpdate},
                  Property{"MacroExecMode", kMacroExecModeNeverExecute}));
}

TEST(OfficeProperties, EachKindExportsThroughItsOwnPdfFilter) {
  const std::pair<AutomationKind, const char*> cases[] = {
      {AutomationKind::Excel, "calc_pdf_Export"},
      {AutomationKind::Word, "writer_pdf_Export"},
      {AutomationKind::PowerPoint, "impress_pdf_Export"},
  };
  for (const auto& [kind, filter] : cases) {
    EXPECT_THAT(pdfExportProperties(kind),
                ElementsAre(Property{"FilterName", std::string(filter)}));
  }
  EXPECT_THAT(pdfFilterData(), ElementsAre(Property{"ExportBookmarks", false}));
}

TEST(OfficeProperties, PrintsPassCopiesAndCollationWhenGivenAndAlwaysWait) {
  const std::pair<PrintJob, std::vector<Property>> cases[] = {
      {{}, {{"Wait", true}}},
      {{2, false}, {{"CopyCount", std::int16_t{2}}, {"Collate", false}, {"Wait", true}}},
      {{1, std::nullopt}, {{"CopyCount", std::int16_t{1}}, {"Wait", true}}},
      {{std::nullopt, true}, {{"Collate", true}, {"Wait", true}}},
  };
  for (const auto& [job, expected] : cases) {
    EXPECT_THAT(printProperties(job), ElementsAreArray(expected));
  }
}

TEST(OfficeProperties, PresentationPrintsSetHiddenSlidesAndFitting) {
  EXPECT_THAT(
      presentationPrintConfiguration(false, true),
      ElementsAre(
          ConfigurationItem{"/org.openoffice.Office.Impress/Print/Other", "HiddenPage", false},
          ConfigurationItem{"/org.openoffice.Office.Impress/Print/Page", "PageSize", true}));
  EXPECT_THAT(
      presentationPrintConfiguration(true, false),
      ElementsAre(
          ConfigurationItem{"/org.openoffice.Office.Impress/Print/Other", "HiddenPage", true},
          ConfigurationItem{"/org.openoffice.Office.Impress/Print/Page", "PageSize", false}));
}

}  // namespace
}  // namespace edorix::platform::office
