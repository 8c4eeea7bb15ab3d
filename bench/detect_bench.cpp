// Detection throughput and memory over the real-document corpus.
//
//   detect_bench [CORPUS] [--rounds N] [--copies N] [--workspace DIR]
//
// CORPUS defaults to $EDORIX_CORPUS, then to ../shared/corpus beside the sources.
// Three loops run over every file of the corpus, alternating after a warm-up
// (bare first in even rounds, last in odd ones), so that all see the same disk and
// cache state:
//   bare    the mandated work alone: copy the document, unpack every member in
//           2048-byte chunks, read app.xml, delete everything; no XML parsing;
//   pass    the detection pass: the legacy test, then detectPackage with no-op
//           pauses, as the run does it;
//   window  the run as the main window does it (Command12 over List2), pauses and all.
// Legacy paths need no work in any loop. Reports documents per second (median of
// the rounds) and the ratios to the bare loop, then the peak resident memory after
// one pass and after a pass over `copies` copies of the corpus list, without and
// with the window.
#include <minizip/unzip.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include "app/ui/form1.h"
#include "detect/classify.h"
#include "detect/detect_package.h"
#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/paths.h"
#include "platform/ui/desktop.h"

namespace fs = std::filesystem;
using edorix::detect::TempWorkspace;

namespace {

struct Options {
  std::string corpus;
  std::string workspace;
  int rounds = 5;
  int copies = 10;
};

// The bare loop for one document.
std::size_t bareDocument(const TempWorkspace& ws, const std::string& document) {
  std::error_code ec;
  fs::copy_file(document, ws.packageCopy(), fs::copy_options::overwrite_existing, ec);
  std::size_t metadataBytes = 0;
  if (unzFile zip = unzOpen64(ws.packageCopy().c_str())) {
    std::array<char, 2048> buffer;
    char name[260];
    do {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        break;
      const std::string member(name, std::min<std::size_t>(info.size_filename, sizeof name));
      const std::string path = ws.unpackFolder() + "/" + member;
      if (member.empty() || member.back() == '/') {
        fs::create_directories(path, ec);
        continue;
      }
      if (unzOpenCurrentFile(zip) != UNZ_OK) break;
      std::FILE* out = std::fopen(path.c_str(), "wb");
      if (!out) {
        fs::create_directories(fs::path(path).parent_path(), ec);
        out = std::fopen(path.c_str(), "wb");
      }
      if (!out) break;
      int n = 0;
      while ((n = unzReadCurrentFile(zip, buffer.data(), buffer.size())) > 0)
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out);
      std::fclose(out);
      unzCloseCurrentFile(zip);
    } while (unzGoToNextFile(zip) == UNZ_OK);
    unzClose(zip);
  }
  std::ifstream app(ws.metadataFile(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(app)), std::istreambuf_iterator<char>());
  metadataBytes = text.size();
  fs::remove_all(ws.unpackFolder(), ec);
  fs::remove(ws.packageCopy(), ec);
  return metadataBytes;
}

std::size_t bareLoop(const TempWorkspace& ws, const std::vector<std::string>& documents) {
  std::size_t total = 0;
  for (const auto& document : documents)
    if (!edorix::detect::isLegacyPath(document)) total += bareDocument(ws, document);
  return total;
}

std::size_t detectionPass(const TempWorkspace& ws, const std::vector<std::string>& documents) {
  const edorix::detect::DetectHooks hooks{[] {}, [](const std::string&) {}};
  std::size_t rows = 0;
  for (const auto& document : documents) {
    if (edorix::detect::isLegacyPath(document)) {
      ++rows;
      continue;
    }
    rows += edorix::detect::detectPackage(ws, document, hooks).rows.size();
  }
  return rows;
}

// A window that never asks anything: the bench hands the list over directly.
class NoDialogs : public edorix::platform::ui::Desktop {
 public:
  QStringList chooseFiles(QWidget*, const QString&, const QStringList&) override { return {}; }
  QString chooseFolder(QWidget*, const QString&) override { return {}; }
  void message(QWidget*, const QString&, const QString&) override {}
  bool question(QWidget*, const QString&, const QString&) override { return true; }
  void openUrl(QWidget*, const QUrl&) override {}
};

edorix::app::ui::Form1Settings windowSettings(const std::string& workspaceRoot) {
  edorix::app::ui::Form1Settings settings;
  settings.workspaceRoot = workspaceRoot;
  return settings;
}

// The run as the main window does it: the documents in List2, then the click of
// Command12, with its twenty pauses per package and the updates of its lists.
class WindowPass {
 public:
  explicit WindowPass(const std::string& workspaceRoot)
      : m_form(std::make_unique<NoDialogs>(), windowSettings(workspaceRoot),
               edorix::platform::office::createLibreOfficeAutomation(
                   {}, std::make_shared<edorix::platform::CupsPrinters>()),
               std::make_unique<edorix::platform::CupsPrinters>()) {}

  std::size_t operator()(const std::vector<std::string>& documents) {
    QStringList entries;
    for (const auto& document : documents) entries << QString::fromStdString(document);
    auto* list2 = m_form.findChild<QListWidget*>("List2");
    list2->clear();
    list2->addItems(entries);
    m_form.findChild<QPushButton*>("Command12")->click();
    return static_cast<std::size_t>(m_form.findChild<QListWidget*>("List8")->count());
  }

 private:
  edorix::app::ui::Form1 m_form;
};

template <class Loop>
double documentsPerSecond(Loop loop, const TempWorkspace& ws,
                          const std::vector<std::string>& docs) {
  const auto start = std::chrono::steady_clock::now();
  loop(ws, docs);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return static_cast<double>(docs.size()) / seconds.count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc)
      options.rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--copies" && i + 1 < argc)
      options.copies = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--workspace" && i + 1 < argc)
      options.workspace = argv[++i];
    else
      options.corpus = arg;
  }
  if (options.corpus.empty()) {
    const char* env = std::getenv("EDORIX_CORPUS");
    options.corpus = env && *env ? env : EDORIX_DEFAULT_CORPUS;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::vector<std::string> documents;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(options.corpus, ec); !ec && it != fs::end(it);
       it.increment(ec))
    // The corpus's own index files (SOURCES.md, corpus_index.tsv) are not documents.
    if (it->is_regular_file() && it.depth() > 0) documents.push_back(it->path().string());
  std::sort(documents.begin(), documents.end());
  if (documents.empty()) {
    std::fprintf(stderr, "no documents in %s\n", options.corpus.c_str());
    return 1;
  }

  // The workspace lies where the real one does (the per-user cache), unless given.
  std::string root = options.workspace;
  if (root.empty()) {
    fs::create_directories(edorix::platform::cacheRoot(), ec);
    root = edorix::platform::cacheRoot() + "/edorix-bench-XXXXXX";
    if (!mkdtemp(root.data())) return 1;
  }
  const TempWorkspace ws(root);
  std::printf("corpus %s: %zu files, %zu legacy; workspace %s\n", options.corpus.c_str(),
              documents.size(),
              static_cast<std::size_t>(
                  std::count_if(documents.begin(), documents.end(), edorix::detect::isLegacyPath)),
              root.c_str());

  const std::size_t rows = detectionPass(ws, documents);  // warm-up: page cache, workspace
  bareLoop(ws, documents);
  const long afterOnePass = peakKilobytes();

  WindowPass windowPass(root);
  const auto window = [&windowPass](const TempWorkspace&, const std::vector<std::string>& docs) {
    return windowPass(docs);
  };
  window(ws, documents);
  std::vector<double> bare, pass, inWindow;
  for (int round = 0; round < options.rounds; ++round) {
    const bool bareFirst = round % 2 == 0;
    if (bareFirst) bare.push_back(documentsPerSecond(bareLoop, ws, documents));
    pass.push_back(documentsPerSecond(detectionPass, ws, documents));
    inWindow.push_back(documentsPerSecond(window, ws, documents));
    if (!bareFirst) bare.push_back(documentsPerSecond(bareLoop, ws, documents));
  }
  std::printf("rows per pass: %zu\n", rows);
  std::printf("bare loop:      %8.1f documents/s (median of %d rounds)\n", median(bare),
              options.rounds);
  std::printf("detection pass: %8.1f documents/s (median of %d rounds)\n", median(pass),
              options.rounds);
  std::printf("ratio pass/bare: %.3f (target >= 0.9)\n", median(pass) / median(bare));
  std::printf("window run:     %8.1f documents/s (median of %d rounds)\n", median(inWindow),
              options.rounds);
  std::printf("ratio window/bare: %.3f (target >= 0.9)\n", median(inWindow) / median(bare));

  std::vector<std::string> many;
  for (int i = 0; i < options.copies; ++i)
    many.insert(many.end(), documents.begin(), documents.end());
  const long beforeMany = peakKilobytes();  // the longer list itself included
  detectionPass(ws, many);
  std::printf(
      "peak memory: %.1f MB after one pass; %.1f MB with the list of %d copies (%zu "
      "documents) built, %.1f MB after the pass over it (target < 80 MB)\n",
      afterOnePass / 1024.0, beforeMany / 1024.0, options.copies, many.size(),
      peakKilobytes() / 1024.0);
  const long windowOnce = peakKilobytes();  // the window and one run in it were already made
  window(ws, many);
  std::printf(
      "peak memory with the window: %.1f MB after its runs over the corpus, %.1f MB after its "
      "run over %zu documents (target < 80 MB)\n",
      windowOnce / 1024.0, peakKilobytes() / 1024.0, many.size());

  if (options.workspace.empty()) fs::remove_all(root, ec);
  return 0;
}
