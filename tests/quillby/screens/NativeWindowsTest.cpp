// SPDX-License-Identifier: MIT
// Every screen is one native window and its controls are none, through a whole conversation:
// the tour's (list, detail, two update screens, edits, a veto box, a commit), then modal
// update screens over a detail and the linked detail screen, and close-all. A native child
// is an X window of its own that window switchers, test drivers and screen readers list.
#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <sstream>

#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

bool IsNative(const QWidget* widget) {
  return widget->testAttribute(Qt::WA_NativeWindow) || widget->internalWinId() != 0;
}

// The widgets that are native although they are no window, named by their path.
std::string NativeChildren() {
  std::ostringstream found;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->isWindow() || !IsNative(widget)) continue;
    found << widget->window()->windowTitle().toStdString() << "/"
          << widget->objectName().toStdString() << "(" << widget->metaObject()->className() << ") ";
  }
  return found.str();
}

// Each open screen has a native window of its own and no native control; nothing else in
// the program has a native child either (message boxes included).
void ExpectOneNativeWindowPerScreen(const std::string& step) {
  SCOPED_TRACE(step);
  for (toolkit::Screen* screen : Forms()) {
    if (!screen->Loaded() || !screen->Widget()) continue;
    EXPECT_NE(screen->Widget()->internalWinId(), 0u) << screen->Caption();
  }
  const std::string native = NativeChildren();
  EXPECT_TRUE(native.empty()) << "native controls: " << native;
}

class NativeWindowsTest : public ScreensTest {};

TEST_F(NativeWindowsTest, NoControlBecomesANativeWindowThroughAWholeConversation) {
  Form3& list = OpenList();
  ExpectOneNativeWindowPerScreen("list screen");
  Press(list.Command1[1]);
  Form1& detail = OpenDetail(list, 1);
  ExpectOneNativeWindowPerScreen("detail screen");
  Form2& first = OpenUpdate(detail);
  Form2& second = OpenUpdate(detail);
  ExpectOneNativeWindowPerScreen("two update screens");
  // Edits as the tour makes them, without key events: a compositor with no keyboard (a
  // headless one) then runs the test as well.
  first.Text1.Text("山田太郎");
  second.Text3.Text("03-1234-5678");
  ExpectOneNativeWindowPerScreen("edits");

  // The veto in a real message box, owned by the update screen that raised it.
  const toolkit::MsgBoxPresenter recorder = toolkit::SetMsgBoxPresenter({});
  bool vetoShown = false;
  {
    WhenModal whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      vetoShown = box != nullptr;
      ExpectOneNativeWindowPerScreen("veto box up");
      if (box) box->accept();
    });
    Press(first.Command1);
  }
  toolkit::SetMsgBoxPresenter(recorder);
  EXPECT_TRUE(vetoShown);
  ExpectOneNativeWindowPerScreen("veto box closed");

  Tick(second.Check1);
  Press(first.Command1);
  EXPECT_EQ(GridRows(list.DataGrid1)[1][1], "山田太郎");
  ExpectOneNativeWindowPerScreen("commit");

  // Modal update screens, one inside the other's conversation, over both kinds of detail.
  Form4& linked = OpenLinked(list, 2);
  for (DetailScreen* owner : std::initializer_list<DetailScreen*>{&detail, &linked}) {
    WhileModal([&] { Press(owner->Command1); },
               [&](toolkit::Screen& modal) {
                 ExpectOneNativeWindowPerScreen("modal update screen over " + owner->Caption());
                 modal.Unload();
               });
    ExpectOneNativeWindowPerScreen("after the modal update screen over " + owner->Caption());
  }
  // A modeless update screen opened after a modal one is no native child either.
  OpenUpdate(detail);
  ExpectOneNativeWindowPerScreen("modeless after modal");

  // Closing everything: what lingers until no handler needs it is no native child.
  list.Unload();
  EXPECT_EQ(toolkit::OpenScreens(), 0);
  ExpectOneNativeWindowPerScreen("after close-all");
}

}  // namespace
}  // namespace quillby::test
