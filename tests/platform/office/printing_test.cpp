// Printing with a real CUPS of the test's own: a PDF queue becomes the default through the
// printers layer, and what the office prints there arrives as a PDF file. The machine's
// CUPS server and printer settings are left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "office_fixture.h"
#include "platform/cups/printers.h"
#include "support/pdf_fixture.h"
#include "support/private_cups.h"

namespace edorix::platform::office {
namespace {

constexpr const char* kQueue = "EdorixTestPDF";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The machine's printing setup as this user sees it: the default destination lpstat
// reports and the user's own lpoptions.
std::string machinePrinting() {
  const edorix::test::ProgramRun destination = edorix::test::runProgram({"lpstat", "-d"});
  const char* home = std::getenv("HOME");
  const std::string options =
      home ? edorix::test::readFile(std::string(home) + "/.cups/lpoptions") : std::string();
  return std::to_string(destination.status) + " " + destination.output + destination.errors +
         "lpoptions: " + options;
}

class PrintingTest : public OfficeFixture {
 protected:
  static void SetUpTestSuite() {
    OfficeFixture::SetUpTestSuite();
    s_machineBefore = new std::string(machinePrinting());
    s_cups = new edorix::test::PrivateCups;
    s_problem = new std::string(s_cups->start(kQueue, kPdfDriver));
  }
  static void TearDownTestSuite() {
    delete s_cups;  // stops the scheduler and gives back the environment
    EXPECT_EQ(machinePrinting(), *s_machineBefore) << "the machine's printing setup changed";
    delete s_machineBefore;
    delete s_problem;
    OfficeFixture::TearDownTestSuite();
  }
  void SetUp() override {
    OfficeFixture::SetUp();
    if (!s_problem->empty()) GTEST_SKIP() << *s_problem;
  }

  static std::set<std::string> pdfFiles() {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s_cups->pdfFolder(), ec)) {
      if (entry.path().extension() == ".pdf") files.insert(entry.path().string());
    }
    return files;
  }

  // The pages of the first PDF that appears beyond `before`, waiting for it up to a minute.
  static std::vector<edorix::test::PdfPage> awaitPrintedPdf(const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& file : pdfFiles()) {
        if (before.count(file)) continue;
        const auto pages = edorix::test::readPdfPages(file);
        if (!pages.empty()) return pages;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "no job arrived; the scheduler's log:\n"
                  << edorix::test::readFile(s_cups->errorLog());
    return {};
  }

  inline static edorix::test::PrivateCups* s_cups = nullptr;
  inline static std::string* s_machineBefore = nullptr;
  inline static std::string* s_problem = nullptr;
};

TEST_F(PrintingTest, TheLayerListsThePrintersAndSetsTheDefault) {
  const auto printers = installedPrinters();
  EXPECT_NE(std::find(printers.begin(), printers.end(), kQueue), printers.end());
  const PrinterResult set = setDefaultPrinter(kQueue);
  ASSERT_TRUE(set.ok) << set.message;
  EXPECT_EQ(defaultPrinter(), kQueue);
  const PrinterResult unknown = setDefaultPrinter("No Such Printer");
  EXPECT_FALSE(unknown.ok);
  EXPECT_NE(unknown.message.find("No Such Printer"), std::string::npos);
  EXPECT_EQ(defaultPrinter(), kQueue);
}

TEST_F(PrintingTest, DocumentsPrintOnTheDefaultPrinter) {
  ASSERT_TRUE(setDefaultPrinter(kQueue).ok);  // before the offices start

  auto word = factory().createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  auto before = pdfFiles();
  const CallResult printed = document.value->printOut();
  ASSERT_TRUE(printed.ok()) << printed.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty());
  word->quit();

  auto excel = factory().createExcel().value;
  auto book = excel->workbooks().open(fixture("poi/56278.xlsx"), WorkbookOpenArgs{0, false});
  ASSERT_TRUE(book.ok()) << book.call.message;
  before = pdfFiles();
  const CallResult sheetPrinted = book.value->worksheets().item(2).value->printOut();
  ASSERT_TRUE(sheetPrinted.ok()) << sheetPrinted.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty());
  excel->quit();

  auto powerpoint = factory().createPowerPoint().value;
  // Ten slides, one of them hidden: nine are printed. Uncollated copies go to CUPS as
  // the job's copy count, which the PDF queue does not multiply.
  auto presentation = powerpoint->presentations().open(fixture("tika/testPPT_various2.pptx"));
  ASSERT_TRUE(presentation.ok()) << presentation.call.message;
  auto& options = presentation.value->printOptions();
  EXPECT_TRUE(options.setNumberOfCopies(2).ok());
  EXPECT_TRUE(options.setCollate(false).ok());
  EXPECT_TRUE(options.setPrintHiddenSlides(false).ok());
  EXPECT_TRUE(options.setFitToPage(true).ok());
  EXPECT_TRUE(options.setFrameSlides(true).ok());
  EXPECT_EQ(options.setNumberOfCopies(0).status, CallStatus::InvalidArgument);
  before = pdfFiles();
  const CallResult slidesPrinted = presentation.value->printOut();
  ASSERT_TRUE(slidesPrinted.ok()) << slidesPrinted.message;
  EXPECT_EQ(awaitPrintedPdf(before).size(), 9u);
  // The options were for that print: once the office has ended, its stored configuration
  // holds none of them for later prints or later offices.
  presentation.value.reset();
  powerpoint.reset();
  ASSERT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(profiles())) {
    if (entry.path().filename() != "registrymodifications.xcu") continue;
    const std::string stored = edorix::test::readFile(entry.path().string());
    for (const char* option : {"\"HiddenPage\" oor:op=\"fuse\"><value>false",
                               "\"PageSize\" oor:op=\"fuse\"><value>true"}) {
      EXPECT_EQ(stored.find(option), std::string::npos) << entry.path() << " keeps " << option;
    }
  }
}

class NoPrinterTest : public OfficeFixture {};

// With no printer the office would return at once and print nothing; the call says so.
TEST_F(NoPrinterTest, PrintingWithoutAPrinterFails) {
  const edorix::test::TempDir nowhere;
  const char* server = std::getenv("CUPS_SERVER");
  const std::optional<std::string> saved =
      server ? std::optional<std::string>(server) : std::nullopt;
  setenv("CUPS_SERVER", (nowhere / "no-cups.sock").c_str(), 1);  // the office sees no CUPS
  auto word = factory().createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  if (saved) {
    setenv("CUPS_SERVER", saved->c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
  ASSERT_TRUE(document.ok()) << document.call.message;
  EXPECT_EQ(document.value->printOut().status, CallStatus::NoPrinter);
}

}  // namespace
}  // namespace edorix::platform::office
