// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "quillby/toolkit/Application.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::Edit;

using test::ProbeScreen;

// Checks how shown screens behave as desktop windows: who owns modal screens and message boxes,
// how Enter and mouse clicks act, and which icon the windows carry. Modal windows block their
// caller, so polling helpers look at them and close them from inside the nested event loop, and
// the results are compared once the blocking call has returned. Tests close the screens they open,
// since they share one application object; the icon test also puts the application's icon back.
// The two message numbers tell an outer broadcast from the one sent inside its handler.
constexpr std::int32_t kMsgOuter = 41;
constexpr std::int32_t kMsgInner = 42;

// Gives null for a null widget, and also for a widget that has no native window of its own.
QWindow* NativeWindow(QWidget* widget) { return widget ? widget->windowHandle() : nullptr; }

TEST(WindowOwnership, ModalScreenIsADialogOfTheScreenThatOpenedIt) {
  ProbeScreen owner("owner"), other("other"), modal("modal");
  owner.Show();
  // Shown after the owner, so a parent taken from the screen shown last would be the wrong one.
  other.Show();
  QWidget* parent = nullptr;
  Qt::WindowType type = Qt::Widget;
  QWindow* transientParent = nullptr;
  // The window's properties are copied out here, while it is shown, because unloading the screen
  // takes its window away.
  test::WhenModal whenModal([&](QWidget* shown) {
    EXPECT_EQ(shown, modal.Widget());
    parent = shown->parentWidget();
    type = shown->windowType();
    transientParent = NativeWindow(shown)->transientParent();
    modal.Unload();
  });
  modal.Show(1, owner);
  ASSERT_TRUE(whenModal.ran());
  EXPECT_EQ(parent, owner.Widget());
  EXPECT_EQ(type, Qt::Dialog);
  EXPECT_EQ(transientParent, NativeWindow(owner.Widget()));

  // A modeless screen stays a window of its own.
  ProbeScreen modeless("modeless");
  modeless.Show();
  EXPECT_EQ(modeless.Widget()->parentWidget(), nullptr);
  EXPECT_EQ(modeless.Widget()->windowType(), Qt::Window);
  for (ProbeScreen* screen : {&owner, &other, &modeless}) screen->Unload();
}

// A screen with a control of each kind that has a widget of its own.
class ControlsScreen : public ProbeScreen {
 public:
  CommandButton Command1{*this, "Command1", {120, 120, 1215, 495}, "同期"};
  TextBox Text1{*this, "Text1", {120, 720, 1215, 270}};
};

// The widgets under `window` that are native windows of their own.
int NativeChildren(const QWidget* window) {
  int native = 0;
  for (const QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isWindow() && (child->testAttribute(Qt::WA_NativeWindow) || child->internalWinId()))
      ++native;
  }
  return native;
}

TEST(WindowOwnership, AModalScreenTurnsNoControlOfItsOwnerOrItsOwnIntoANativeWindow) {
  ControlsScreen owner, modal;
  owner.Show();
  // Starting at -1 keeps a count that was never taken from passing as the expected 0.
  int ownerDuring = -1, modalDuring = -1;
  test::WhenModal whenModal([&](QWidget* shown) {
    ownerDuring = NativeChildren(owner.Widget());
    modalDuring = NativeChildren(shown);
    modal.Unload();
  });
  modal.Show(1, owner);
  ASSERT_TRUE(whenModal.ran());
  EXPECT_EQ(ownerDuring, 0);
  EXPECT_EQ(modalDuring, 0);
  EXPECT_EQ(NativeChildren(owner.Widget()), 0) << "after the modal screen closed";
  EXPECT_NE(owner.Widget()->internalWinId(), 0u) << "the window itself is native";
  owner.Unload();
}

TEST(WindowOwnership, ModalScreenOutlivesTheWindowOfAnOwnerThatClosedFirst) {
  ProbeScreen owner("owner"), modal("modal");
  owner.Show();
  bool modalStillShown = false;
  test::WhenModal whenModal([&](QWidget*) {
    // The modal window is a Qt child of the owner's window, and deleting a parent deletes its
    // children. The modal window therefore has to be kept out of that deletion, or it would vanish
    // while its loop is still running.
    owner.Unload();
    test::ProcessEvents();  // the owner's window is deleted here
    modalStillShown = modal.Widget() && modal.Widget()->isVisible();
    modal.Caption("after the owner");  // touches the modal window
    // Closing from here ends the modal loop. The single unload counted below shows that the
    // owner's closing did not unload the modal screen as well.
    modal.Unload();
  });
  modal.Show(1, owner);
  ASSERT_TRUE(whenModal.ran());
  EXPECT_FALSE(whenModal.timedOut());
  EXPECT_TRUE(modalStillShown);
  EXPECT_EQ(modal.unloads, 1);
  test::ProcessEvents();
}

// Message boxes as the user would see them, with the owner and position of each.
struct SeenBox {
  // Both pointers serve for comparison with the screens' windows; the box they were read from is
  // gone by then.
  QWidget* parent;
  QWindow* transientParent;
  bool centredOnParent;
};

// Closes every message box that comes up and notes who owns it.
class BoxWatcher {
 public:
  std::vector<SeenBox> seen;

  // Runs `action`, answering the boxes it raises.
  void During(const std::function<void()>& action) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) Note(box);
    });
    poll.start();
    action();
  }

 private:
  void Note(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    QWidget* parent = box->parentWidget();
    // A loose test that needs no exact pixels: the middle of the box has to lie inside the
    // parent's frame. Without a parent it is false.
    const bool centred = parent && parent->frameGeometry().contains(box->frameGeometry().center());
    seen.push_back({parent, NativeWindow(box)->transientParent(), centred});
    // Accepting the box ends its loop, so the MsgBox call returns and the handler that raised it
    // goes on.
    box->accept();
  }
};

TEST(WindowOwnership, MessageBoxBelongsToTheScreenWhoseHandlerRaisedIt) {
  ProbeScreen sender("sender", 4455, 2685), receiver("receiver", 7515, 3300);
  sender.Show();
  receiver.Show();
  receiver.Widget()->move(600, 300);
  // The sender's handler broadcasts again; the receiver raises a box from inside that
  // inner broadcast, then the sender raises one of its own once it is back.
  sender.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    // Without this check any other message reaching the sender would make it broadcast and raise a
    // box again.
    if (event.Msg != kMsgOuter) return;
    std::string collect;
    // The call returns after the receiver's handler has finished, its box included, so the
    // sender's own box comes second.
    sender.SyncEvent(kMsgInner, 0, 0, "", collect);
    MsgBox("sender", MsgBoxStyle::Information);
  };
  receiver.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    if (event.Msg == kMsgInner) MsgBox("receiver");
  };
  test::Listener listener;
  BoxWatcher watcher;
  watcher.During([&] {
    listener.Send(kMsgOuter);
    MsgBox("no screen's handler");
  });

  // The expected order is the receiver's box from the inner broadcast, the sender's once control
  // is back, and last the one raised outside any handler, which has no parent. The second shows
  // that the owner is the sender again after the nested handler ends.
  ASSERT_EQ(watcher.seen.size(), 3u);
  EXPECT_EQ(watcher.seen[0].parent, receiver.Widget());
  EXPECT_EQ(watcher.seen[0].transientParent, NativeWindow(receiver.Widget()));
  EXPECT_TRUE(watcher.seen[0].centredOnParent);
  EXPECT_EQ(watcher.seen[1].parent, sender.Widget());
  EXPECT_EQ(watcher.seen[1].transientParent, NativeWindow(sender.Widget()));
  EXPECT_TRUE(watcher.seen[1].centredOnParent);
  EXPECT_EQ(watcher.seen[2].parent, nullptr);
  sender.Unload();
  receiver.Unload();
}

TEST(WindowOwnership, BoxRaisedWhileItsScreenClosesHasNoHiddenOwner) {
  ProbeScreen screen;
  screen.Show();
  screen.onCorvalen = [&](corvalen::CorvalenEvent&) {
    // The handler is still running when its screen closes. The box that follows must not take the
    // closed window as its parent.
    screen.Unload();
    MsgBox("after Unload");
  };
  test::Listener listener;
  BoxWatcher watcher;
  watcher.During([&] { listener.Send(kMsgOuter); });
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].parent, nullptr);
  test::ProcessEvents();
}

// A screen with one button that counts its clicks.
class ButtonScreen : public ProbeScreen {
 public:
  ButtonScreen() {
    // Counts through the toolkit's Click event, so a key is counted only if it really presses the
    // button.
    Command1.OnClick([this] { ++clicks; });
  }
  CommandButton Command1{*this, "Command1", {120, 120, 1215, 495}, "同期"};
  TextBox Text1{*this, "Text1", {120, 720, 1215, 270}};
  int clicks = 0;
};

TEST(EnterKey, PressesTheFocusedButtonAsSpaceDoes) {
  ButtonScreen screen;
  screen.Show();
  QWidget* button = screen.Command1.Widget();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.Widget()));
  ASSERT_EQ(QApplication::focusWidget(), button) << "the first in the focus order";
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;  // after the key
  };
  // The counts add up from row to row: Return, keypad Enter and Space bring them to 3, and
  // Ctrl+Return and the letter A must leave them there. A row put in between changes the numbers
  // of those after it.
  for (const Case& c :
       {Case{Qt::Key_Return, Qt::NoModifier, 1}, Case{Qt::Key_Enter, Qt::KeypadModifier, 2},
        Case{Qt::Key_Space, Qt::NoModifier, 3}, Case{Qt::Key_Return, Qt::ControlModifier, 3},
        Case{Qt::Key_A, Qt::NoModifier, 3}}) {
    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(screen.clicks, c.clicks) << "key " << c.key << " modifiers " << c.modifiers;
  }
  // Enter in a text box presses no button.
  screen.Text1.Widget()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(screen.Text1.Widget(), Qt::Key_Return);
  EXPECT_EQ(screen.clicks, 3);
  screen.Unload();
}

// Two boxes; the second selects its whole text whenever it receives the focus.
class SelectingScreen : public ProbeScreen {
 public:
  SelectingScreen() {
    // Runs on every way of receiving the focus, so a mouse click must end with the same selection
    // as the Tab key.
    Text1.OnGotFocus([this] {
      Text1.SelStart(0);
      Text1.SelLength(Len(Text1.Text()));
    });
  }
  TextBox Text0{*this, "Text0", {120, 120, 2475, 270}, "caret only"};
  TextBox Text1{*this, "Text1", {120, 600, 2475, 270}, "名前の欄です"};
};

TEST(ClickIntoBox, LeavesTheSelectionOfTheGotFocusHandler) {
  SelectingScreen screen;
  screen.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.Widget()));
  ASSERT_EQ(QApplication::focusWidget(), screen.Text0.Widget());
  const QPoint middle = Edit(screen.Text1)->rect().center();

  // The press first moves the focus, which runs the handler, and would then place the caret and
  // drop the selection. All 6 characters of 名前の欄です must still be selected afterwards.
  QTest::mouseClick(Edit(screen.Text1), Qt::LeftButton, Qt::NoModifier, middle);
  EXPECT_EQ(QApplication::focusWidget(), screen.Text1.Widget());
  EXPECT_EQ(screen.Text1.SelStart(), 0);
  EXPECT_EQ(screen.Text1.SelLength(), 6) << "the whole text, as after Tab";

  // Once the box has the focus, a click places the caret as usual.
  QTest::mouseClick(Edit(screen.Text1), Qt::LeftButton, Qt::NoModifier, QPoint(2, middle.y()));
  // The focus did not move this time, so the handler did not run and the click at the left edge
  // puts the caret at 0.
  EXPECT_EQ(screen.Text1.SelLength(), 0);
  EXPECT_EQ(screen.Text1.SelStart(), 0);

  // A box without a GotFocus handler takes the caret where it is clicked.
  QTest::mouseClick(Edit(screen.Text0), Qt::LeftButton, Qt::NoModifier,
                    QPoint(Edit(screen.Text0)->width() - 3, middle.y()));
  EXPECT_EQ(QApplication::focusWidget(), screen.Text0.Widget());
  EXPECT_EQ(screen.Text0.SelLength(), 0);
  // Clicking 3 pixels from the right edge lies beyond the text, so the caret goes to its end, at
  // 10.
  EXPECT_EQ(screen.Text0.SelStart(), Len("caret only"));

  // Back into the selecting box, with the pointer at its very start.
  QTest::mouseClick(Edit(screen.Text1), Qt::LeftButton, Qt::NoModifier, QPoint(2, middle.y()));
  // The same point cleared the selection above, when the box already had the focus. Now the focus
  // comes from Text0, so the handler's selection counts.
  EXPECT_EQ(screen.Text1.SelLength(), 6);
  screen.Unload();
}

TEST(WindowIcon, EveryScreenCarriesTheProgramsIcon) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<std::string> files;
  for (int size : {16, 48}) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 160));
    const QString path = dir.filePath(QStringLiteral("icon-%1.png").arg(size));
    ASSERT_TRUE(image.save(path));
    files.push_back(path.toStdString());
  }
  // The icon belongs to the whole application, so the earlier one is kept and put back at the end;
  // otherwise later tests would run with this one.
  const QIcon before = QApplication::windowIcon();
  // Both files go into one icon, which is why the windows report the two sizes 16 and 48 together.
  Application::WindowIcon(files);
  ProbeScreen owner, modal;
  owner.Show();
  QList<QSize> modalSizes;
  test::WhenModal whenModal([&](QWidget* shown) {
    // Read while the modal window is shown; the owner stays open and can be asked after Show
    // returns.
    modalSizes = shown->windowIcon().availableSizes();
    modal.Unload();
  });
  modal.Show(1, owner);
  EXPECT_EQ(owner.Widget()->windowIcon().availableSizes(),
            (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  EXPECT_EQ(modalSizes, (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  owner.Unload();
  QApplication::setWindowIcon(before);
}

}  // namespace
}  // namespace quillby::toolkit
