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
#include "support/fake_printers.h"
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

  // The first complete PDF that appears beyond `before`, waiting for it up to a minute;
  // empty when none came.
  static std::string awaitPrintedFile(const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& file : pdfFiles()) {
        if (!before.count(file) && !edorix::test::readPdfPages(file).empty()) return file;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "no job arrived; the scheduler's log:\n"
                  << edorix::test::readFile(s_cups->errorLog());
    return {};
  }

  // The pages of the first PDF that appears beyond `before`.
  static std::vector<edorix::test::PdfPage> awaitPrintedPdf(const std::set<std::string>& before) {
    const std::string file = awaitPrintedFile(before);
    return file.empty() ? std::vector<edorix::test::PdfPage>{} : edorix::test::readPdfPages(file);
  }

  inline static edorix::test::PrivateCups* s_cups = nullptr;
  inline static std::string* s_machineBefore = nullptr;
  inline static std::string* s_problem = nullptr;
};

TEST_F(PrintingTest, TheLayerListsThePrintersAndSetsTheDefault) {
  const auto printers = installedPrinters();
  EXPECT_NE(std::find(printers.begin(), printers.end(), kQueue), printers.end());
  const PrinterResult set = setDefaultPrinter(kQueue);
  ASSERT_TRUE(set.ok()) << set.message;
  EXPECT_EQ(defaultPrinter(), kQueue);
  const PrinterResult unknown = setDefaultPrinter("No Such Printer");
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.message.find("No Such Printer"), std::string::npos);
  EXPECT_EQ(defaultPrinter(), kQueue);
}

TEST_F(PrintingTest, DocumentsPrintOnTheDefaultPrinter) {
  ASSERT_TRUE(setDefaultPrinter(kQueue).ok());  // before the offices start

  auto word = factory().createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  auto before = pdfFiles();
  const CallResult printed = document.value->printOut();
  ASSERT_TRUE(printed.ok()) << printed.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty());
  EXPECT_TRUE(word->quit().ok());

  auto excel = factory().createExcel().value;
  auto book = excel->workbooks().open(fixture("poi/56278.xlsx"), WorkbookOpenArgs{0, false});
  ASSERT_TRUE(book.ok()) << book.call.message;
  before = pdfFiles();
  const CallResult sheetPrinted = book.value->worksheets().item(2).value->printOut();
  ASSERT_TRUE(sheetPrinted.ok()) << sheetPrinted.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty());
  EXPECT_TRUE(excel->quit().ok());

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

// Whether a drawn page shows a frame: the box around everything dark on it has a dark line
// along each of its four edges.
bool showsFrame(const edorix::test::GreyImage& image) {
  constexpr unsigned char kDark = 128;
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) >= kDark) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Nearly all pixels from (x, y) on in steps of (dx, dy) are dark.
  const auto darkLine = [&](int x, int y, int dx, int dy, int length) {
    int dark = 0;
    for (int i = 0; i < length; ++i) dark += image.at(x + i * dx, y + i * dy) < kDark;
    return dark * 100 >= length * 95;
  };
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  return right >= 0 && darkLine(left, top, 1, 0, width) && darkLine(left, bottom, 1, 0, width) &&
         darkLine(left, top, 0, 1, height) && darkLine(right, top, 0, 1, height);
}

// With FrameSlides every printed slide is framed; a PDF saved after that print is not.
TEST_F(PrintingTest, FramedSlidesArePrintedFramedAndSavedAsTheyAre) {
  ASSERT_TRUE(setDefaultPrinter(kQueue).ok());  // before the office starts
  auto powerpoint = factory().createPowerPoint().value;
  auto presentation = powerpoint->presentations().open(fixture("docling/powerpoint_sample.pptx"));
  ASSERT_TRUE(presentation.ok()) << presentation.call.message;
  auto& options = presentation.value->printOptions();
  ASSERT_TRUE(options.setFitToPage(true).ok());
  ASSERT_TRUE(options.setFrameSlides(true).ok());
  const auto before = pdfFiles();
  const CallResult printed = presentation.value->printOut();
  ASSERT_TRUE(printed.ok()) << printed.message;
  const std::string printedPdf = awaitPrintedFile(before);
  const std::string savedPdf = m_out / "saved.pdf";
  const CallResult saved = presentation.value->saveAs(savedPdf, 32);
  ASSERT_TRUE(saved.ok()) << saved.message;

  for (const auto& [pdf, framed] : {std::pair{printedPdf, true}, std::pair{savedPdf, false}}) {
    const int pages = static_cast<int>(edorix::test::readPdfPages(pdf).size());
    EXPECT_EQ(pages, 3) << pdf;
    for (int page = 1; page <= pages; ++page) {
      const auto image = edorix::test::renderPdfPage(pdf, page, 72);
      ASSERT_FALSE(image.pixels.empty()) << pdf << " page " << page;
      EXPECT_EQ(showsFrame(image), framed) << pdf << " page " << page;
    }
  }
}

// The printers the factory is given decide: the office's printer exists in CUPS, but a
// printer they do not list is none to print on.
TEST_F(PrintingTest, APrinterTheGivenPrintersDoNotListIsNoneToPrintOn) {
  ASSERT_TRUE(setDefaultPrinter(kQueue).ok());  // before the office starts
  OfficeSettings settings;
  settings.profileRoot = profiles();
  const auto office = createLibreOfficeAutomation(
      settings, std::make_shared<edorix::test::FakePrinters>(std::vector<std::string>{"Elsewhere"},
                                                             "Elsewhere"));
  auto word = office->createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  const CallResult printed = document.value->printOut();
  EXPECT_EQ(printed.status, CallStatus::NoPrinter);
  EXPECT_NE(printed.message.find(kQueue), std::string::npos) << printed.message;
  EXPECT_TRUE(word->quit().ok());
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
