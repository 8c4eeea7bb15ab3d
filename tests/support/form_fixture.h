#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <stdexcept>
#include <string>

#include "app/ui/form1.h"
#include "support/fake_merge.h"
#include "support/fake_office.h"
#include "support/fake_printers.h"
#include "support/scripted_desktop.h"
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
    auto desktop = std::make_unique<ScriptedDesktop>();
    m_desktop = desktop.get();
    auto office = std::make_unique<FakeOffice>();
    m_office = office.get();
    auto fakePrinters = std::make_unique<FakePrinters>(std::move(printers));
    m_printers = fakePrinters.get();
    app::ui::Form1Settings settings;
    settings.workspaceRoot = m_temp / "workspace";
    settings.programFolder = m_temp / "program";
    settings.paginorFolder = paginorFolder();
    m_merge = std::make_shared<FakeMerge>();
    settings.merge = m_merge;
    form = std::make_unique<app::ui::Form1>(std::move(desktop), settings, std::move(office),
                                            std::move(fakePrinters));
  }

  // The window's folder of merged PDFs, ending in "/".
  std::string paginorFolder() const { return m_temp / "paginor/"; }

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
  ScriptedDesktop& desktop() const { return *m_desktop; }
  FakeOffice& office() const { return *m_office; }
  FakePrinters& printers() const { return *m_printers; }
  FakeMerge& merge() const { return *m_merge; }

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
  std::unique_ptr<app::ui::Form1> form;

 private:
  ScriptedDesktop* m_desktop = nullptr;
  FakeOffice* m_office = nullptr;
  FakePrinters* m_printers = nullptr;
  std::shared_ptr<FakeMerge> m_merge;
};

}  // namespace edorix::test
