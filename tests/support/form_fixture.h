#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <stdexcept>
#include <string>

#include "app/ui/form1.h"
#include "app/ui/form1access.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::test {

// A main window with scripted dialogs, no printers, a recording merge, and its
// workspace and its folder of merged PDFs in a temporary folder.
class FormTest : public ::testing::Test {
 protected:
  FormTest() { build({}); }

  // Builds the main window afresh, as the program starts, with `printers`
  // installed in the order given.
  void build(std::vector<std::string> printers) {
    form.reset();
    services = fakeServices(m_temp.path());
    services.printers = std::make_shared<FakePrinters>(std::move(printers));
    form = std::make_unique<app::ui::Form1>(services);
  }

  // The window's folder of merged PDFs, ending in "/".
  std::string paginorFolder() const { return services.paginorFolder; }

  // The control of that name and type; a missing one fails the test (the
  // exception ends it) instead of crashing the whole test program.
  template <class T = QWidget>
  T* find(const char* name) const {
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no control named ") + name);
    return found;
  }
  QListWidget* list(const char* name) const { return find<QListWidget>(name); }
  void click(const char* name) const { find<QAbstractButton>(name)->click(); }
  ScriptedDesktop& desktop() const { return fakeOf<ScriptedDesktop>(services.desktop); }
  FakeOffice& office() const { return fakeOf<FakeOffice>(services.automation); }
  FakePrinters& printers() const { return fakeOf<FakePrinters>(services.printers); }
  FakeMerge& merge() const { return fakeOf<FakeMerge>(services.merge); }
  // What only tests see of the window.
  app::ui::Form1Access inside() const { return app::ui::Form1Access(*form); }

  // The captions of the menu bar's visible entries, left to right.
  QStringList visibleMenuTexts() const {
    QStringList texts;
    for (const QAction* action : form->menuBar()->actions())
      if (action->isVisible()) texts << action->text();
    return texts;
  }

  // The texts of a list box, in order.
  static QStringList items(const QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
    return all;
  }

  TempDir m_temp;
  app::ui::Services services;  // before the window, which holds them
  std::unique_ptr<app::ui::Form1> form;
};

}  // namespace edorix::test
