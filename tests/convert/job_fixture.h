#pragma once

#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/ui/form3.h"
#include "printopts/ui/optionpanel.h"
#include "support/form3_view.h"
#include "support/form_fixture.h"

namespace edorix::test {

// The main window with documents in a temporary "docs" folder, for the tests of the
// conversion job on the recording office.
class JobTest : public FormTest {
 protected:
  JobTest() { std::filesystem::create_directories(m_temp / "docs"); }

  std::string doc(const std::string& name) const { return m_temp / ("docs/" + name); }
  Form3View progress() const { return Form3View(inside().form3()); }
  const printopts::ui::OptionPanelControls& options() const { return inside().options(); }

  // Puts `names` into the document list, selected (several at once: the job walks
  // every selected entry, whatever their number).
  void addDocuments(const std::vector<std::string>& names, bool selected = true) {
    QListWidget* List2 = list("List2");
    List2->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const std::string& name : names) {
      List2->addItem(QString::fromStdString(doc(name)));
      List2->item(List2->count() - 1)->setSelected(selected);
    }
  }
  void runJob() const { options().Command2->click(); }
  bool called(const std::string& line) const {
    const std::vector<std::string>& calls = office().calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }
  // The position of the first call `line`; the number of calls when there is none.
  std::size_t firstCall(const std::string& line) const {
    const std::vector<std::string>& calls = office().calls();
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), line) - calls.begin());
  }
  QStringList paths(const std::vector<std::string>& names, const std::string& suffix = "") const {
    QStringList out;
    for (const std::string& name : names) out << QString::fromStdString(doc(name) + suffix);
    return out;
  }
};

}  // namespace edorix::test
