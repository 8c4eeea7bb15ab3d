// The main window as the user first sees it, its menus and its end.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "detect/ui/detectionhandlers.h"
#include "doclist/ui/doclisthandlers.h"
#include "printopts/ui/form5.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

using Form1Test = FormTest;

TEST_F(Form1Test, StartsWithEmptyListsHintAndChineseMenus) {
  form->show();
  EXPECT_EQ(form->windowTitle(), "Edorix V3.0");
  EXPECT_EQ(list("List2")->count(), 0);
  EXPECT_EQ(list("List8")->count(), 0);
  EXPECT_TRUE(find("Text7")->isVisible());
  EXPECT_EQ(find<QProgressBar>("pbv1")->value(), 0);
  EXPECT_TRUE(find<QRadioButton>("chi")->isChecked());
  EXPECT_EQ(find<QCheckBox>("efile")->checkState(), Qt::Checked);
  EXPECT_EQ(find<QCheckBox>("wfile")->checkState(), Qt::Checked);
  EXPECT_EQ(find<QCheckBox>("pfile")->checkState(), Qt::Unchecked);
  EXPECT_EQ(visibleMenuTexts(), QStringList({"访问我们", "在线订购", "QQ联系", "关于", "退出"}));
  for (const char* hidden : {"config", "help"}) EXPECT_FALSE(find<QAction>(hidden)->isVisible());
}

TEST_F(Form1Test, ClientAreaIsFixedAtTheDescribedSize) {
  form->show();
  EXPECT_EQ(form->centralWidget()->size(), QSize(340, 403));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(find("List2")->geometry(), QRect(8, 48, 305, 158));
  // The hint lies over the list.
  EXPECT_TRUE(find("List2")->geometry().contains(find("Text7")->geometry()));
}

TEST_F(Form1Test, NoInternalControlIsEverVisible) {
  form->show();
  click("addfile");  // an addition and a detection pass on the way
  const auto internal = inside().hiddenPanel()->findChildren<QWidget*>();
  EXPECT_GE(internal.size(), 15);
  for (const QWidget* widget : internal)
    EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
  for (const char* name :
       {"Command12", "Command13", "List9", "Text6",  "Text1", "Command8", "Command9",
        "Command11", "Dir1",      "File1", "Frame6", "efile", "wfile",    "pfile",
        "Frame14",   "chi",       "eng",   "List3",  "List4", "Label1"})
    EXPECT_TRUE(inside().hiddenPanel()->isAncestorOf(find(name))) << name;
}

TEST_F(Form1Test, MenuEntriesOpenTheirEndpoints) {
  for (const char* name : {"visit", "order", "lianxi", "help"}) find<QAction>(name)->trigger();
  ASSERT_EQ(desktop().opened.size(), 4u);
  const app::Endpoints endpoints;
  EXPECT_EQ(desktop().opened[0], QUrl(endpoints.webPage));
  EXPECT_EQ(desktop().opened[1], QUrl(endpoints.shopPage));
  EXPECT_EQ(desktop().opened[2], QUrl(endpoints.messenger));
  EXPECT_EQ(desktop().opened[3],
            QUrl::fromLocalFile(QString::fromStdString(m_temp / "program/软件使用说明.chm")));
}

TEST_F(Form1Test, AboutBoxIsSingleAndClosesWithEnterOrEsc) {
  form->show();
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    find<QAction>("aaa")->trigger();
    find<QAction>("aaa")->trigger();
    auto boxes = form->findChildren<QDialog*>("frmAbout");
    ASSERT_EQ(boxes.size(), 1);
    QDialog* box = boxes.front();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "关于 Edorix");
    QTest::keyClick(box, static_cast<Qt::Key>(key));
    EXPECT_FALSE(box->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->findChildren<QDialog*>("frmAbout").isEmpty());
  }
}

TEST_F(Form1Test, ExitClosesEveryWindow) {
  form->show();
  find<QAction>("aaa")->trigger();
  QWidget* about = form->findChild<QDialog*>("frmAbout");
  find<QAction>("exit")->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(about->isVisible());
}

// Both open in the middle of the screen, wherever the main window stands.
TEST_F(Form1Test, AboutBoxAndForm2OpenCentredOnTheScreen) {
  form->move(0, 0);
  form->show();
  const QPoint centre = form->screen()->availableGeometry().center();
  find<QAction>("aaa")->trigger();
  find<QAction>("config")->trigger();
  for (const char* name : {"frmAbout", "Form2"}) {
    const QWidget* window = find(name);
    EXPECT_TRUE(window->isVisible()) << name;
    // Within a pixel: half of an odd size rounds.
    const QPoint offset = window->frameGeometry().center() - centre;
    EXPECT_LE(std::abs(offset.x()), 1) << name;
    EXPECT_LE(std::abs(offset.y()), 1) << name;
  }
}

// The detection run and the conversion job share one stop, which the window's
// closing requests.
TEST_F(Form1Test, ClosingTheWindowRequestsTheSharedStop) {
  const std::stop_token stop = inside().stopToken();
  EXPECT_FALSE(stop.stop_requested());
  form->show();
  form->close();
  EXPECT_TRUE(stop.stop_requested());
}

// A desktop and an office that note, as they are destroyed, whether the handlers
// holding them are still there.
class WatchedDesktop : public ScriptedDesktop {
 public:
  explicit WatchedDesktop(std::function<void()> atEnd) : m_atEnd(std::move(atEnd)) {}
  ~WatchedDesktop() override { m_atEnd(); }

 private:
  std::function<void()> m_atEnd;
};
class WatchedOffice : public FakeOffice {
 public:
  explicit WatchedOffice(std::function<void()> atEnd) : m_atEnd(std::move(atEnd)) {}
  ~WatchedOffice() override { m_atEnd(); }

 private:
  std::function<void()> m_atEnd;
};

TEST(Form1ShutDown, HandlersGoBeforeTheServicesTheyHold) {
  TempDir temp;
  QPointer<QObject> docList;
  QPointer<QObject> detection;
  QPointer<QWidget> about;
  QPointer<QWidget> form5;
  int servicesEndedWithHandlersAlive = 0;
  int servicesEnded = 0;
  const auto atEnd = [&] {
    ++servicesEnded;
    if (docList || detection || about || form5) ++servicesEndedWithHandlersAlive;
  };
  auto services = std::make_unique<app::ui::Services>(fakeServices(temp.path()));
  services->desktop = std::make_unique<WatchedDesktop>(atEnd);
  services->automation = std::make_unique<WatchedOffice>(atEnd);
  auto form = std::make_unique<app::ui::Form1>(*services);
  const app::ui::Form1Access inside(*form);
  docList = &inside.docList();
  detection = &inside.detection();
  form->findChild<QAction*>("aaa")->trigger();  // an open about box reads the language
  about = form->findChild<QWidget*>("frmAbout");
  ASSERT_TRUE(about);
  form5 = &inside.form5();  // the merged-file dialog holds the desktop
  form.reset();
  services.reset();  // as the programs do: the services, made first, go last
  EXPECT_EQ(servicesEnded, 2);
  EXPECT_EQ(servicesEndedWithHandlersAlive, 0);
}

}  // namespace
}  // namespace edorix::test
