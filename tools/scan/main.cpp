// edorix-scan: runs the real main window off-screen, hands it paths the way a
// drop, the file dialog or the folder button would, plays user actions on it and
// prints what the lists and any control hold afterwards.
//
//   edorix-scan [--drop | --files | --folder] [--workspace DIR] [--screenshot PNG] [PATH...]
//               [--act ACTION]... [--dump CONTROL]...
//               [--choose-folder DIR]... [--choose-files PATH...]... [--answer yes|no]
//
// Output, tab-separated, in list order:
//   L <index> <DocumentList entry>     R <index> <DetectionResults row>
//   C <text of Text6>                  T <text of Text1>
// then the D lines of each --dump (dump.h). Every message box prints an M line
// (M <title> <text>) when it is shown. Standard error gets "elapsed_ms <number>": the
// operation alone, from the hand-over of the paths to the end of the detection run.
// --screenshot saves a picture of the window as it stands afterwards. An unknown
// option, action or control: a message on standard error and exit status 2.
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
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "actions.h"
#include "answers.h"
#include "app/ui/form1.h"
#include "controls.h"
#include "convert/ui/conversionjob.h"
#include "convert/ui/form3.h"
#include "doclist/ui/doclisthandlers.h"
#include "dump.h"
#include "output.h"
#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/office/settings.h"
#include "platform/ui/filenames.h"
#include "platform/ui/logcategories.h"

namespace {

using edorix::platform::ui::fileNameText;
using edorix::scan::field;

enum class Mode { Drop, Files, Folder };

struct Options {
  Mode mode = Mode::Drop;
  std::string workspace;
  std::string screenshot;
  QStringList paths;
  std::vector<edorix::scan::Action> actions;
  QStringList dumps;
  std::deque<QStringList> fileAnswers;
  std::deque<QString> folderAnswers;
  bool answerYes = true;
};

// The options, or the message that explains why they cannot be used.
struct ParsedOptions {
  std::optional<Options> options;
  std::string error;
};

ParsedOptions parseOptions(int argc, char** argv) {
  Options options;
  auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--drop") {
      options.mode = Mode::Drop;
    } else if (arg == "--files") {
      options.mode = Mode::Files;
    } else if (arg == "--folder") {
      options.mode = Mode::Folder;
    } else if (arg == "--workspace" || arg == "--screenshot" || arg == "--act" || arg == "--dump" ||
               arg == "--choose-folder" || arg == "--answer") {
      if (!hasValue) return fail(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--workspace") {
        options.workspace = value;
      } else if (arg == "--screenshot") {
        options.screenshot = value;
      } else if (arg == "--act") {
        edorix::scan::ParsedAction parsed = edorix::scan::parseAction(value);
        if (!parsed.action) return fail(parsed.error);
        options.actions.push_back(std::move(*parsed.action));
      } else if (arg == "--dump") {
        options.dumps << QString::fromUtf8(value);
      } else if (arg == "--choose-folder") {
        options.folderAnswers.push_back(fileNameText(value));
      } else if (value == "yes" || value == "no") {
        options.answerYes = value == "yes";
      } else {
        return fail("--answer takes yes or no, not \"" + value + "\"");
      }
    } else if (arg == "--choose-files") {
      // One file dialog's answer: the arguments up to the next option.
      QStringList files;
      while (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
        files << fileNameText(argv[++i]);
      options.fileAnswers.push_back(files);
    } else if (arg.starts_with("--") || arg == "-h") {
      return fail(arg == "--help" || arg == "-h" ? std::string() : "unknown option " + arg);
    } else {
      options.paths << fileNameText(arg);
    }
  }
  return {std::move(options), {}};
}

int usage(const std::string& error) {
  if (!error.empty()) std::cerr << "edorix-scan: " << error << '\n';
  std::cerr << "usage: edorix-scan [--drop | --files | --folder] [--workspace DIR] "
               "[--screenshot PNG] [PATH...]\n"
               "                   [--act ACTION]... [--dump CONTROL]...\n"
               "                   [--choose-folder DIR]... [--choose-files PATH...]... "
               "[--answer yes|no]\n"
               "ACTION: click:NAME dblclick:NAME=INDEX check:NAME[=INDEX] "
               "uncheck:NAME[=INDEX]\n"
               "        select:NAME[=INDEX] text:NAME=VALUE wait:MS"
               "   (NAME or WINDOW.NAME)\n";
  return 2;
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

void printList(const char* tag, const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    std::cout << tag << '\t' << i << '\t' << field(list->item(i)->text()) << '\n';
}

// Hands the paths to the window as the mode says; the answers of its dialogs come
// before any of the command line's.
void addPaths(edorix::app::ui::Form1& form, edorix::scan::ScanDesktop& desktop,
              const Options& options) {
  switch (options.mode) {
    case Mode::Drop:
      form.docList().List2_OLEDragDrop(options.paths);
      break;
    case Mode::Files:
      desktop.fileAnswers.push_front(options.paths);
      form.findChild<QPushButton*>("addfile")->click();
      break;
    case Mode::Folder:
      for (const QString& folder : options.paths) {
        desktop.folderAnswers.push_front(folder);
        form.findChild<QPushButton*>("addfolder")->click();
      }
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.options) return usage(parsed.error);
  const Options& options = *parsed.options;

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  edorix::platform::ui::installLogCategories();  // silent unless QT_LOGGING_RULES enables edorix.*
  auto desktopOwner = std::make_unique<edorix::scan::ScanDesktop>(std::cout, options.answerYes);
  edorix::scan::ScanDesktop& desktop = *desktopOwner;
  desktop.fileAnswers = options.fileAnswers;
  desktop.folderAnswers = options.folderAnswers;
  auto notice = std::make_shared<edorix::scan::ScanTimedNotice>(std::cout);
  edorix::scan::StrayDialogGuard guard(std::cout, *notice);
  app.installEventFilter(&guard);

  edorix::app::ui::Form1Settings settings;
  settings.workspaceRoot = options.workspace;
  settings.timedNotice = notice;
  // The program's own office settings: a played job is the program's job.
  edorix::app::ui::Form1 form(std::move(desktopOwner), settings,
                              edorix::platform::office::createLibreOfficeAutomation(
                                  edorix::platform::office::OfficeSettings::forPrograms(),
                                  std::make_shared<edorix::platform::CupsPrinters>()),
                              std::make_unique<edorix::platform::CupsPrinters>());

  const auto start = std::chrono::steady_clock::now();
  if (!options.paths.isEmpty()) addPaths(form, desktop, options);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  edorix::scan::ActionPlayer player(&form, std::cerr);
  player.onStopAt([&form](int document) {
    QObject::connect(&form.conversionJob(), &edorix::convert::ui::ConversionJob::documentReached,
                     &form, [&form, document](int position) {
                       if (position + 1 == document) form.form3().Command2_Click();
                     });
  });
  for (const edorix::scan::Action& action : options.actions) {
    if (const std::string error = player.play(action); !error.empty()) {
      std::cerr << "edorix-scan: " << error << '\n';
      return 2;
    }
  }
  std::vector<QObject*> dumped;
  for (const QString& name : options.dumps) {
    const edorix::scan::FoundControl found = edorix::scan::findControl(&form, name);
    if (!found.control) {
      std::cerr << "edorix-scan: --dump " << name.toStdString() << ": " << found.error << '\n';
      return 2;
    }
    dumped.push_back(found.control);
  }

  printList("L", form.findChild<QListWidget*>("List2"));
  printList("R", form.findChild<QListWidget*>("List8"));
  std::cout << "C\t" << field(form.findChild<QLineEdit*>("Text6")->text()) << '\n';
  std::cout << "T\t" << field(form.findChild<QLineEdit*>("Text1")->text()) << std::endl;
  for (std::size_t i = 0; i < dumped.size(); ++i)
    edorix::scan::dumpControl(std::cout, options.dumps[static_cast<qsizetype>(i)], dumped[i]);
  if (!options.screenshot.empty()) {
    form.showCentred();
    QApplication::processEvents();
    if (!savePicture(form, options.screenshot)) std::cerr << "screenshot not saved\n";
  }
  if (!options.paths.isEmpty())
    std::cerr << "elapsed_ms\t"
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << '\n';
  return 0;
}
