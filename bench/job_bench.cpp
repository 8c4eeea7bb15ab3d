// What a user feels of the conversion job: the time from the click on "开始打印/转换"
// to the final message, for one Word document, one workbook and one presentation of
// the corpus, each as the first job of a freshly started window and as a repeat job
// a few seconds later, side by side with one `soffice --headless --convert-to pdf` of
// the same file; and, in the same window, the page count of the PDF and a merge job
// (its `twp` run timed apart, with the job's pause of one second before the tool).
//
//   build/bench/job_bench [CORPUS] [REPEATS]      (REPEATS: 5 unless given)
//
// The window is the real one (off-screen), on the real office and `twp`; the office's
// profile and the soffice profile are used once before timing, as everyday ones are.
// The office's own start, open and export times per kind are office_bench's figures.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <map>
#include <thread>

#include "app/exe/userservices.h"
#include "app/ui/form1.h"
#include "app/ui/form1access.h"
#include "bench_support.h"
#include "convert/pagecount.h"
#include "platform/merge.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/office/libreoffice/profile.h"
#include "platform/ui/desktop.h"

namespace fs = std::filesystem;
using namespace edorix;
using namespace edorix::bench;

namespace {

const char* const kDocuments[] = {"docling/unit_test_headers.docx", "poi/56278.xlsx",
                                  "docling/powerpoint_sample.pptx"};
constexpr auto kPauseBeforeRepeat = std::chrono::seconds(3);

// Answers every dialog at once and notes when the last message was shown.
class BenchDesktop : public platform::ui::Desktop {
 public:
  QStringList chooseFiles(QWidget*, const QString&, const QStringList&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&) override { return {}; }
  void message(QWidget*, const QString& text, const QString&) override {
    lastMessage = text;
    shownAt = Clock::now();
  }
  bool question(QWidget*, const QString&, const QString&) override { return false; }
  void openUrl(QWidget*, const QUrl&) override {}

  QString lastMessage;
  Clock::time_point shownAt;
};

// The merge runner of the window, timing the runs of `twp`.
class TimedMerge : public platform::MergeRunner {
 public:
  explicit TimedMerge(platform::MergeOptions options) : m_runner(std::move(options)) {}
  platform::MergeResult run(const std::vector<std::string>& inputs, const std::string& target,
                            const std::vector<platform::HeldFolder>& held) override {
    const auto start = Clock::now();
    platform::MergeResult result = m_runner.run(inputs, target, held);
    last = seconds(Clock::now() - start);
    return result;
  }
  double last = 0;

 private:
  platform::TwpMergeRunner m_runner;
};

// The services live on the heap, before the window: a moved Window keeps them in place.
struct Window {
  std::unique_ptr<app::ui::Services> services;
  BenchDesktop* desktop;
  TimedMerge* merge;
  std::unique_ptr<app::ui::Form1> form;
};

// The program's window and services, but for the answered dialogs, the office of
// `office`, the timed merge and the folders below `root`.
Window openWindow(const std::string& root, const platform::office::OfficeSettings& office) {
  Window window;
  window.services = std::make_unique<app::ui::Services>(app::userServices());
  app::ui::Services& services = *window.services;
  auto desktop = std::make_unique<BenchDesktop>();
  window.desktop = desktop.get();
  services.desktop = std::move(desktop);
  services.automation = platform::office::createLibreOfficeAutomation(office, services.printers);
  platform::MergeOptions merge;
  merge.programFolder = EDORIX_TWP_DIR;
  merge.processEvents = [] { QCoreApplication::processEvents(); };
  auto timed = std::make_unique<TimedMerge>(merge);
  window.merge = timed.get();
  services.merge = std::move(timed);
  services.workspaceRoot = root + "/workspace";
  services.paginorFolder = root + "/paginor/";
  window.form = std::make_unique<app::ui::Form1>(services);
  return window;
}

// One job of the one document of the list: seconds from the click to the final
// message; a negative figure when the job did not end with the success message.
double runJob(Window& window) {
  QListWidget* List2 = window.form->findChild<QListWidget*>("List2");
  List2->setCurrentRow(0);
  const auto start = Clock::now();
  app::ui::Form1Access(*window.form).options().Command2->click();
  if (window.desktop->lastMessage != QStringLiteral("恭喜，全部打印/转换完成")) return -1;
  return seconds(window.desktop->shownAt - start);
}

struct Figures {
  std::vector<double> first, repeat, soffice, pages, mergeJob, twp;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  char pattern[] = "/tmp/edorix-job-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  fs::create_directories(root + "/docs");
  fs::create_directories(root + "/soffice-out");
  platform::office::OfficeSettings office;
  office.profileRoot = root + "/profiles";
  office.keepIdleFor = std::chrono::minutes(3);
  std::string error;
  const auto sofficeProfile =
      platform::office::visibleProfile(root + "/soffice", office.programFolder, &error);
  if (!sofficeProfile) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> documents;
  for (const char* name : kDocuments) {
    documents.push_back(root + "/docs/" + fs::path(name).filename().string());
    fs::copy_file(corpus + "/" + name, documents.back(), fs::copy_options::overwrite_existing);
  }

  std::printf("processors\t%u\tload average at start\t%s\n", std::thread::hardware_concurrency(),
              loadAverage().c_str());
  {  // Warm-up of both sides: profiles made, libraries in the page cache.
    Window window = openWindow(root, office);
    window.form->findChild<QListWidget*>("List2")->addItem(QString::fromStdString(documents[0]));
    runJob(window);
    convertWithSoffice(*sofficeProfile, documents[0], root + "/soffice-out");
  }

  std::map<std::string, Figures> figures;
  bool complete = true;
  for (int r = 0; r < repeats; ++r) {
    for (const std::string& document : documents) {
      Figures& f = figures[fs::path(document).filename().string()];
      Window window = openWindow(root, office);
      window.form->findChild<QListWidget*>("List2")->addItem(QString::fromStdString(document));
      f.first.push_back(runJob(window));
      std::this_thread::sleep_for(kPauseBeforeRepeat);
      f.repeat.push_back(runJob(window));
      const std::string pdf = fs::path(document).replace_extension(".pdf").string();
      const auto counted = Clock::now();
      complete = complete && convert::GetPages(pdf) > 0;
      f.pages.push_back(seconds(Clock::now() - counted) * 1000);
      app::ui::Form1Access(*window.form).options().output.hecheng->click();
      f.mergeJob.push_back(runJob(window));
      f.twp.push_back(window.merge->last);
      const auto start = Clock::now();
      complete = convertWithSoffice(*sofficeProfile, document, root + "/soffice-out") && complete;
      f.soffice.push_back(seconds(Clock::now() - start));
      std::printf("repeat %d\t%-34s first %.2f s\trepeat %.2f s\tsoffice %.2f s\n", r + 1,
                  fs::path(document).filename().c_str(), f.first.back(), f.repeat.back(),
                  f.soffice.back());
    }
  }
  std::printf("load average at end\t%s\n\n", loadAverage().c_str());

  for (const auto& [name, f] : figures) {
    std::printf("%s\n", name.c_str());
    printSpread("  first job, click to message", f.first, "s");
    printSpread("  repeat job, click to message", f.repeat, "s");
    printSpread("  soffice --convert-to pdf", f.soffice, "s");
    std::vector<double> firstRatio, repeatRatio;
    for (std::size_t i = 0; i < f.first.size(); ++i) {
      complete = complete && f.first[i] > 0 && f.repeat[i] > 0 && f.mergeJob[i] > 0;
      firstRatio.push_back(f.soffice[i] / f.first[i]);
      repeatRatio.push_back(f.soffice[i] / f.repeat[i]);
    }
    printSpread("  soffice / first job", firstRatio, "x");
    printSpread("  soffice / repeat job (target >= 4)", repeatRatio, "x");
    printSpread("  page count of the PDF", f.pages, "ms");
    printSpread("  merge job, click to message", f.mergeJob, "s");
    printSpread("  of which twp, 1 s pause included", f.twp, "s");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return complete ? 0 : 2;
}
