#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QListWidget>
#include <stdexcept>
#include <string>

#include "app/ui/form1.h"
#include "support/fake_office.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::test {

// A main window with scripted dialogs and its workspace in a temporary folder.
class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    auto desktop = std::make_unique<ScriptedDesktop>();
    m_desktop = desktop.get();
    auto office = std::make_unique<FakeOffice>();
    m_office = office.get();
    app::ui::Form1Settings settings;
    settings.workspaceRoot = m_temp / "workspace";
    settings.programFolder = m_temp / "program";
    form = std::make_unique<app::ui::Form1>(std::move(desktop), settings, std::move(office));
  }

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
};

}  // namespace edorix::test
