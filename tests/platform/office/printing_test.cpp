// Printing with a real CUPS: a PDF queue becomes the default through the printers layer,
// and what the office prints there arrives as a PDF file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "office_fixture.h"
#include "platform/cups/printers.h"
#include "support/pdf_fixture.h"

extern char** environ;

namespace edorix::platform::office {
namespace {

constexpr const char* kQueue = "EdorixTestPDF";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs a command; its exit status, and its standard output in *output when asked.
int run(std::vector<std::string> args, std::string* output = nullptr) {
  const edorix::test::TempDir dir;
  const std::string outFile = dir / "out.txt";
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (output) *output = edorix::test::readFile(outFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asked of lpstat, not of the library: a program's CUPS library keeps the destinations
// it has seen once, so the test asks it only after the queue exists.
bool hasQueue() { return run({"lpstat", "-p", kQueue}) == 0; }

bool schedulerRuns() {
  std::string status;
  run({"lpstat", "-r"}, &status);
  return status.find("is running") != std::string::npos;
}

// Starts the CUPS server when it is not running and adds the PDF queue (as root, as in
// CI, where no service runs yet); empty when the queue is ready, else why not.
std::string prepareQueue() {
  if (hasQueue()) return {};
  if (geteuid() != 0) return std::string("needs root, or a CUPS queue named ") + kQueue;
  if (!schedulerRuns()) run({"cupsd"});  // the scheduler detaches and runs on
  for (int i = 0; i < 50 && !schedulerRuns(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (run({"lpadmin", "-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", kPdfDriver}) != 0) {
    return "cannot add the cups-pdf queue (are cups and printer-driver-cups-pdf installed?)";
  }
  for (int i = 0; i < 50 && !hasQueue(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return hasQueue() ? std::string() : "the new queue is not listed";
}

// Where cups-pdf writes this user's jobs.
std::string pdfFolder() {
  const passwd* user = getpwuid(geteuid());
  return std::string(user ? user->pw_dir : "") + "/PDF";
}

std::set<std::string> pdfFiles() {
  std::set<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(pdfFolder(), ec)) {
    files.insert(entry.path().string());
  }
  return files;
}

// The pages of the first PDF that appears beyond `before`, waiting for it up to a minute.
std::vector<edorix::test::PdfPage> awaitPrintedPdf(const std::set<std::string>& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& file : pdfFiles()) {
      if (before.count(file)) continue;
      const auto pages = edorix::test::readPdfPages(file);
      if (!pages.empty()) return pages;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

class PrintingTest : public OfficeFixture {
 protected:
  static void SetUpTestSuite() {
    OfficeFixture::SetUpTestSuite();
    s_problem = new std::string(prepareQueue());
    s_previousDefault = new std::string(defaultPrinter());
  }
  static void TearDownTestSuite() {
    if (!s_previousDefault->empty()) setDefaultPrinter(*s_previousDefault);
    delete s_previousDefault;
    delete s_problem;
    OfficeFixture::TearDownTestSuite();
  }
  void SetUp() override {
    OfficeFixture::SetUp();
    if (!s_problem->empty()) GTEST_SKIP() << *s_problem;
  }

  inline static std::string* s_previousDefault = nullptr;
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
  auto document = word->documents().open(corpus("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  auto before = pdfFiles();
  const CallResult printed = document.value->printOut();
  ASSERT_TRUE(printed.ok()) << printed.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty()) << "nothing arrived in " << pdfFolder();
  word->quit();

  auto excel = factory().createExcel().value;
  auto book = excel->workbooks().open(corpus("poi/56278.xlsx"), WorkbookOpenArgs{0, false});
  ASSERT_TRUE(book.ok()) << book.call.message;
  before = pdfFiles();
  const CallResult sheetPrinted = book.value->worksheets().item(2).value->printOut();
  ASSERT_TRUE(sheetPrinted.ok()) << sheetPrinted.message;
  EXPECT_FALSE(awaitPrintedPdf(before).empty());
  excel->quit();

  auto powerpoint = factory().createPowerPoint().value;
  // Ten slides, one of them hidden: nine are printed. Uncollated copies go to CUPS as
  // the job's copy count, which the PDF queue does not multiply.
  auto presentation = powerpoint->presentations().open(corpus("tika/testPPT_various2.pptx"));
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
}

class NoPrinterTest : public OfficeFixture {};

// With no printer the office would return at once and print nothing; the call says so.
TEST_F(NoPrinterTest, PrintingWithoutAPrinterFails) {
  const edorix::test::TempDir nowhere;
  setenv("CUPS_SERVER", (nowhere / "no-cups.sock").c_str(), 1);  // the office sees no CUPS
  auto word = factory().createWord().value;
  auto document = word->documents().open(corpus("docling/unit_test_headers.docx"));
  unsetenv("CUPS_SERVER");
  ASSERT_TRUE(document.ok()) << document.call.message;
  EXPECT_EQ(document.value->printOut().status, CallStatus::NoPrinter);
}

}  // namespace
}  // namespace edorix::platform::office
