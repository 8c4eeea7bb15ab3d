// edorix-scan: runs the real main window off-screen, hands it paths the way a
// drop, the file dialog or the folder button would, and prints what the lists
// hold afterwards.
//
//   edorix-scan [--drop | --files | --folder] [--workspace DIR] [--screenshot PNG] PATH...
//
// Output, tab-separated, in list order:
//   L <index> <DocumentList entry>     R <index> <DetectionResults row>
//   C <text of Text6>                  T <text of Text1>
// and on standard error "elapsed_ms <number>": the operation alone, from the
// hand-over of the paths to the end of the detection run. --screenshot saves a
// picture of the window as it stands afterwards.
//
// Every field is written with backslash, TAB, CR and LF as \\, \t, \r and \n, so one
// output line is always one line of the lists, whatever names and documents hold.
// Paths are taken and written as the file system's bytes, UTF-8 or not.
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>

#include "app/ui/form1.h"
#include "doclist/ui/doclisthandlers.h"
#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"

namespace {

using edorix::platform::ui::fileNameBytes;
using edorix::platform::ui::fileNameText;

enum class Mode { Drop, Files, Folder };

// One output field: the text's bytes with backslash, TAB, CR and LF escaped.
std::string field(const QString& text) {
  std::string out;
  for (const char byte : fileNameBytes(text)) {
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += byte;
    }
  }
  return out;
}

// Saves a picture of `widget` to the path given by its bytes, in the format its
// extension names; false when the picture could not be made or written.
bool savePicture(QWidget& widget, const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  const std::string format = path.substr(dot + 1);
  QByteArray picture;
  QBuffer buffer(&picture);
  if (!buffer.open(QIODevice::WriteOnly) || !widget.grab().save(&buffer, format.c_str()))
    return false;
  std::ofstream out(path, std::ios::binary);
  out.write(picture.constData(), picture.size());
  return static_cast<bool>(out.flush());
}

// Answers the file dialog and the folder chooser with the paths of the command
// line and every question with Yes; messages and questions go to standard error.
class ScanDesktop : public edorix::platform::ui::Desktop {
 public:
  QStringList files;
  std::deque<QString> folders;

  QStringList chooseFiles(QWidget*, const QString&, const QStringList&) override {
    return std::exchange(files, {});
  }
  QString chooseFolder(QWidget*, const QString&) override {
    if (folders.empty()) return {};
    QString folder = folders.front();
    folders.pop_front();
    return folder;
  }
  void message(QWidget*, const QString& text, const QString&) override {
    std::cerr << "message\t" << field(text) << '\n';
  }
  bool question(QWidget*, const QString& text, const QString&) override {
    std::cerr << "question\t" << text.toStdString() << "\tyes\n";
    return true;
  }
  void openUrl(const QUrl&) override {}
};

void printList(const char* tag, const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    std::cout << tag << '\t' << i << '\t' << field(list->item(i)->text()) << '\n';
}

int usage() {
  std::cerr << "usage: edorix-scan [--drop | --files | --folder] [--workspace DIR] "
               "[--screenshot PNG] PATH...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::Drop;
  std::string workspace;
  std::string screenshot;
  QStringList paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--drop")
      mode = Mode::Drop;
    else if (arg == "--files")
      mode = Mode::Files;
    else if (arg == "--folder")
      mode = Mode::Folder;
    else if (arg == "--workspace" && i + 1 < argc)
      workspace = argv[++i];
    else if (arg == "--screenshot" && i + 1 < argc)
      screenshot = argv[++i];
    else if (arg == "--help" || arg == "-h")
      return usage();
    else
      paths << fileNameText(argv[i]);
  }
  if (paths.isEmpty()) return usage();

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  auto desktopOwner = std::make_unique<ScanDesktop>();
  ScanDesktop& desktop = *desktopOwner;
  edorix::app::ui::Form1Settings settings;
  settings.workspaceRoot = workspace;
  edorix::app::ui::Form1 form(std::move(desktopOwner), settings,
                              edorix::platform::office::createLibreOfficeAutomation(),
                              std::make_unique<edorix::platform::CupsPrinters>());
  auto* text6 = form.findChild<QLineEdit*>("Text6");
  auto* text1 = form.findChild<QLineEdit*>("Text1");

  const auto start = std::chrono::steady_clock::now();
  switch (mode) {
    case Mode::Drop:
      form.docList().List2_OLEDragDrop(paths);
      break;
    case Mode::Files:
      desktop.files = paths;
      form.findChild<QPushButton*>("addfile")->click();
      break;
    case Mode::Folder:
      for (const QString& folder : paths) {
        desktop.folders.push_back(folder);
        form.findChild<QPushButton*>("addfolder")->click();
      }
      break;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;

  printList("L", form.findChild<QListWidget*>("List2"));
  printList("R", form.findChild<QListWidget*>("List8"));
  std::cout << "C\t" << field(text6->text()) << '\n';
  std::cout << "T\t" << field(text1->text()) << std::endl;
  if (!screenshot.empty()) {
    form.showCentred();
    QApplication::processEvents();
    if (!savePicture(form, screenshot)) std::cerr << "screenshot not saved\n";
  }
  std::cerr << "elapsed_ms\t"
            << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << '\n';
  return 0;
}
