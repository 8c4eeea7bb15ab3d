#pragma once

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "convert/ui/form3.h"

namespace edorix::test {

// The controls of Form3, found by their object names as a user's script would.
struct Form3View {
  explicit Form3View(const convert::ui::Form3& form3)
      : PBar1(find<QProgressBar>(form3, "PBar1")),
        PBar2(find<QProgressBar>(form3, "PBar2")),
        Label1(find<QLabel>(form3, "Label1")),
        Label2(find<QLabel>(form3, "Label2")),
        Label3(find<QLabel>(form3, "Label3")),
        List1(find<QListWidget>(form3, "List1")),
        List3(find<QListWidget>(form3, "List3")),
        List4(find<QListWidget>(form3, "List4")),
        Command2(find<QPushButton>(form3, "Command2")),
        Command3(find<QPushButton>(form3, "Command3")),
        Command4(find<QPushButton>(form3, "Command4")) {}

  QProgressBar* PBar1;
  QProgressBar* PBar2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QListWidget* List1;
  QListWidget* List3;
  QListWidget* List4;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;

 private:
  template <class T>
  static T* find(const convert::ui::Form3& form3, const char* name) {
    T* found = form3.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("Form3 has no control named ") + name);
    return found;
  }
};

}  // namespace edorix::test
