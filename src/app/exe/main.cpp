// Edorix: the program's entry creates the main window, which runs its start-up
// sequence, and shows it centred.
#include <QApplication>
#include <QIcon>

#include "app/exe/userservices.h"
#include "app/ui/form1.h"
#include "cli/command.h"
#include "platform/ui/logcategories.h"

int main(int argc, char** argv) {
  // Silent unless QT_LOGGING_RULES enables edorix.*, for the commands as for the window.
  edorix::platform::ui::installLogCategories();
  if (const auto status = edorix::cli::runCommand(argc, argv)) return *status;  // no window
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("edorix"));
  QApplication::setDesktopFileName(QStringLiteral("edorix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/edorix.png")));

  // Before the window: the services outlive every handler that holds them.
  const edorix::app::ui::Services services = edorix::app::userServices();
  edorix::app::ui::Form1 form(services);
  form.showCentred();
  return QApplication::exec();
}
