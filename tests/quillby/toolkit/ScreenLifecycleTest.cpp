// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <set>

#include "corvalen/Error.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/Screen.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::ProbeScreen;

// Follows a screen from construction through Show and Unload to destruction. Show gives it a
// window and a handle and raises Load; Unload, or the user closing the window, raises Unload and
// takes both away, after which the same object can be shown again. ProbeScreen counts these events
// and runs hooks inside them, which lets the cases call Show and Unload in the middle of a load or
// a close. Screens made with New are dropped by the toolkit and watched through a weak_ptr to
// `alive`. Windows and adopted screens are deleted from the event loop, so those checks have to
// let it run.
TEST(ScreenLifecycle, HandleIsSetBeforeLoadUniqueAmongOpenScreensAndFixedWhileOpen) {
  ProbeScreen a, b, c;
  EXPECT_EQ(a.hWnd(), 0);
  a.Show();
  b.Show();
  c.Show();
  // hWndAtLoad is the handle as seen during Load, so a nonzero value means the handle was set
  // before the event.
  EXPECT_NE(a.hWndAtLoad, 0);
  // A set drops duplicates, so a size of 3 means that all three handles differ.
  EXPECT_EQ(std::set<std::int32_t>({a.hWnd(), b.hWnd(), c.hWnd()}).size(), 3u);
  const std::int32_t handle = a.hWnd();
  EXPECT_EQ(handle, a.hWndAtLoad);
  // Renaming, showing again and closing another screen are each tried, and none may change the
  // handle.
  a.Caption("renamed");
  a.Show();
  b.Unload();
  ProbeScreen d;
  d.Show();
  EXPECT_EQ(a.hWnd(), handle);
  // Compared with the open screens only: b is closed, so d may be given the handle b had.
  EXPECT_NE(d.hWnd(), a.hWnd());
  EXPECT_NE(d.hWnd(), c.hWnd());
  a.Unload();
  c.Unload();
  d.Unload();
  EXPECT_EQ(a.hWnd(), 0);
}

TEST(ScreenLifecycle, HandleIsTheNativeWindowIdWhereItFits) {
  ProbeScreen a;
  a.Show();
  const auto native = static_cast<unsigned long long>(a.Widget()->winId());
  // hWnd is a signed 32-bit number, so a native id can be compared with it only up to 0x7FFFFFFF.
  ASSERT_LE(native, 0x7FFFFFFFull) << "this platform's ids do not fit; nothing to compare";
  EXPECT_EQ(static_cast<unsigned long long>(a.hWnd()), native);
  a.Unload();
}

TEST(ScreenLifecycle, SecondShowRaisesNoSecondLoadAndBringsTheScreenToTheFront) {
  ProbeScreen a, b;
  a.Show();
  b.Show();
  // b was shown last, so it takes this call to make a the active window again.
  a.Show();
  EXPECT_EQ(a.loads, 1);
  EXPECT_TRUE(a.Widget()->isVisible());
  // The window system decides whether activation is honoured; offscreen it is.
  EXPECT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == a.Widget(); }));
  a.Unload();
  b.Unload();
}

TEST(ScreenLifecycle, UnloadRunsOnCloseByCodeAndByTheUserAndTheWindowGoes) {
  ProbeScreen byCode, byUser;
  byCode.Show();
  byUser.Show();
  // Taken while the screen is open, because Widget() is null after the close; the QPointer turns
  // null by itself once the window is deleted.
  QPointer<QWidget> userWindow = byUser.Widget();

  byCode.Unload();
  ASSERT_TRUE(userWindow);
  userWindow->close();  // the window's close button

  for (ProbeScreen* screen : {&byCode, &byUser}) {
    EXPECT_EQ(screen->unloads, 1);
    EXPECT_FALSE(screen->Loaded());
    EXPECT_EQ(screen->Widget(), nullptr);
  }
  EXPECT_FALSE(userWindow->isVisible());
  // Closing hides the window at once, but its deletion waits for the event loop.
  EXPECT_TRUE(test::WaitUntil([&] { return userWindow.isNull(); }));

  byCode.Unload();  // not open: nothing
  EXPECT_EQ(byCode.unloads, 1);
}

TEST(ScreenLifecycle, ClosedInstanceLoadsAgainWithANewWindowAndKeepsItsFields) {
  ProbeScreen screen;
  TextBox box(screen, "Text0", {0, 0, 1215, 270});
  std::string seenAtLoad;
  screen.onLoad = [&] { seenAtLoad = box.Text(); };
  box.Text("kept");
  screen.Show();
  QPointer<QWidget> first = screen.Widget();
  screen.Unload();
  // There is no window at this point, so the control itself must hold the text for the next Load
  // to read.
  box.Text("set while closed");
  screen.Show();
  EXPECT_EQ(screen.loads, 2);
  EXPECT_EQ(seenAtLoad, "set while closed");
  // Holds in either state of the old window: if it still awaits deletion the two addresses differ,
  // and if it is gone data() is null while the new window is not.
  EXPECT_NE(screen.Widget(), first.data());
  EXPECT_NE(screen.hWnd(), 0);
  screen.Unload();
  EXPECT_EQ(screen.unloads, 2);
}

TEST(ScreenLifecycle, ScreenThatUnloadsInItsLoadIsNeverShown) {
  ProbeScreen screen;
  // The Unload arrives while Show is still inside Load, so Show must notice that the screen has
  // closed and not go on to display it.
  screen.onLoad = [&] { screen.Unload(); };
  screen.Show();
  EXPECT_EQ(screen.loads, 1);
  EXPECT_EQ(screen.unloads, 1);
  EXPECT_FALSE(screen.Loaded());
  EXPECT_EQ(OpenScreens(), 0);
}

TEST(ScreenLifecycle, ShowWhileClosingDoesNotStopTheClose) {
  ProbeScreen screen;
  // Both calls come while the outer Unload is in progress. Show must not load again, and the inner
  // Unload must not raise the event again, or this hook would call itself without end.
  screen.onUnload = [&] {
    screen.Show();
    screen.Unload();
  };
  screen.Show();
  screen.Unload();
  EXPECT_EQ(screen.loads, 1);
  EXPECT_EQ(screen.unloads, 1);
  EXPECT_FALSE(screen.Loaded());
}

// Screens closed inside another screen's close are closed for the program at once; their
// windows are hidden and their native windows gone by the time the outermost Unload returns,
// and already before a message box or a modal screen raised meanwhile shows.
TEST(ScreenLifecycle, ScreensClosedInsideAnotherCloseAreGoneWhenItEndsAndBeforeABox) {
  ProbeScreen outer("outer"), first("first"), second("second"), owner("owner"), modal("modal");
  // The modal screen is left out: it opens only later, from inside outer's close.
  for (ProbeScreen* screen : {&outer, &first, &second, &owner}) screen->Show();
  const QPointer<QWidget> outerWindow = outer.Widget();
  const QPointer<QWidget> firstWindow = first.Widget();
  const QPointer<QWidget> secondWindow = second.Widget();
  std::vector<bool> firstShownAtBox;
  const MsgBoxPresenter previous =
      SetMsgBoxPresenter([&](const std::string&, MsgBoxStyle, const std::string&) {
        // A window already deleted counts as not shown, as does a hidden one.
        firstShownAtBox.push_back(firstWindow && firstWindow->isVisible());
        return MsgBoxResult::Ok;
      });
  // Starts as true so that the check fails unless the callback has seen the window hidden.
  bool secondShownWhileModal = true;
  test::WhenModal whenModal([&](QWidget*) {
    secondShownWhileModal = secondWindow && secondWindow->isVisible();
    modal.Unload();
  });
  outer.onUnload = [&] {
    first.Unload();
    EXPECT_FALSE(first.Loaded());
    EXPECT_EQ(first.hWnd(), 0);
    EXPECT_EQ(first.Widget(), nullptr);
    // Four screens were opened and only first has left the count. The outer screen still counts
    // until its own Unload finishes, which leaves outer, second and owner.
    EXPECT_EQ(OpenScreens(), 3);
    MsgBox("first is closed");
    second.Unload();
    modal.Show(1, owner);
  };
  outer.Unload();
  // The temporary presenter refers to locals of this test, so it is replaced before an ASSERT
  // below can return early.
  SetMsgBoxPresenter(previous);

  EXPECT_EQ(firstShownAtBox, std::vector<bool>{false});
  ASSERT_TRUE(whenModal.ran());
  EXPECT_FALSE(secondShownWhileModal);
  // (The modal screen's event loop may have deleted the windows closed before it.)
  for (const QPointer<QWidget>& window : {outerWindow, firstWindow, secondWindow}) {
    if (!window) continue;
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowHandle(), nullptr) << "the native window is gone";
  }
  ASSERT_TRUE(outerWindow) << "deleted only once the event loop runs";
  EXPECT_EQ(OpenScreens(), 1);
  owner.Unload();
  test::ProcessEvents();
  EXPECT_TRUE(outerWindow.isNull());
}

TEST(ScreenLifecycle, AdoptedScreenNeverShownIsDroppedWithNoEvents) {
  const std::int32_t controlsBefore = corvalen::SyncControl::LiveInstances();
  int events = 0;
  ProbeScreen& screen = New<ProbeScreen>();
  // Load, Unload and broadcasts share one counter, so a final 0 rules out all three.
  screen.onLoad = screen.onUnload = [&] { ++events; };
  screen.onCorvalen = [&](corvalen::CorvalenEvent&) { ++events; };
  std::weak_ptr<int> alive = screen.alive;
  // Construction alone must add no live SyncControl.
  EXPECT_EQ(corvalen::SyncControl::LiveInstances(), controlsBefore);
  test::Listener listener;
  EXPECT_TRUE(listener.Send(42));
  // Nothing here shows or deletes the screen; the toolkit drops it once the event loop runs.
  EXPECT_TRUE(test::WaitUntil([&] { return alive.expired(); }));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(OpenScreens(), 0);
}

TEST(ScreenLifecycle, StackInstanceNeverShownRaisesNothing) {
  test::Listener listener;
  auto screen = std::make_unique<ProbeScreen>();
  screen->Caption("fields only");
  listener.Send(42);
  EXPECT_TRUE(screen->received.empty());
  EXPECT_EQ(screen->loads, 0);
  // Destroying a screen that was never shown must leave the count of open screens at 0.
  screen.reset();
  EXPECT_EQ(OpenScreens(), 0);
}

// An adopted screen that closes itself from its own click handler must stay alive, with
// its window, until the handler has returned, even when the handler then runs an event
// loop (as a message box does); AddressSanitizer reports the use after free otherwise.
class SelfClosingScreen : public ProbeScreen {
 public:
  SelfClosingScreen() {
    Command1.OnClick([this] {
      Unload();
      // Runs pending events while the handler is still on the stack, giving a premature deletion
      // the chance to happen before Text0 is read.
      test::ProcessEvents();
      afterUnload = Text0.Text() + "!";  // members still alive
    });
  }
  TextBox Text0{*this, "Text0", {0, 0, 1215, 270}, "still here"};
  CommandButton Command1{*this, "Command1", {0, 400, 1215, 495}, "close"};
  std::string afterUnload;
};

TEST(ScreenLifecycle, AdoptedScreenIsDroppedOnlyAfterItsClosingHandlerReturns) {
  SelfClosingScreen& screen = New<SelfClosingScreen>();
  std::weak_ptr<int> alive = screen.alive;
  screen.Show();
  test::Click(screen.Command1.Widget());
  // `screen` is a plain reference, so the test must stop here if the object has gone; the next
  // lines would read freed memory.
  ASSERT_FALSE(alive.expired());
  EXPECT_EQ(screen.afterUnload, "still here!");
  EXPECT_EQ(screen.unloads, 1);
  EXPECT_TRUE(test::WaitUntil([&] { return alive.expired(); }));
}

TEST(ScreenLifecycle, ClientAreaAndControlsArePlacedInTwipsAtTheLogicalDpi) {
  ProbeScreen screen("placed", 7515, 3300);
  TextBox box(screen, "Text0", {540, 2340, 1215, 270});
  screen.Show();
  QWidget* window = screen.Widget();
  const double dpiX = window->logicalDpiX();
  const double dpiY = window->logicalDpiY();
  // Widths and x positions use the horizontal DPI, heights and y positions the vertical one. At 96
  // DPI a pixel is 15 twips, so the client area is 501 by 220 pixels and the box sits at 36, 156
  // with a size of 81 by 18.
  EXPECT_EQ(window->size(), QSize(TwipsToPixels(7515, dpiX), TwipsToPixels(3300, dpiY)));
  EXPECT_EQ(box.Widget()->geometry(), QRect(TwipsToPixels(540, dpiX), TwipsToPixels(2340, dpiY),
                                            TwipsToPixels(1215, dpiX), TwipsToPixels(270, dpiY)));
  screen.Unload();
}

TEST(ScreenLifecycle, TwipsConvertAt1440PerInch) {
  struct Case {
    std::int32_t twips;
    double dpi;
    std::int32_t pixels;
  };
  // Pixels are twips * dpi / 1440, rounded to the nearest whole number: at 96 DPI, 7 twips is 0.47
  // and gives 0, while 8 twips is 0.53 and gives 1.
  for (const Case& c : {Case{1440, 96, 96}, Case{15, 96, 1}, Case{7515, 96, 501},
                        Case{270, 144, 27}, Case{7, 96, 0}, Case{8, 96, 1}, Case{0, 120, 0}}) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

TEST(ScreenLifecycle, CaptionIsTheWindowTitle) {
  ProbeScreen screen("設計時");
  screen.Show();
  EXPECT_EQ(screen.Widget()->windowTitle(), QString::fromUtf8("設計時"));
  // Setting the caption retitles the open window directly, with no further Show.
  screen.Caption("更新画面:12");
  EXPECT_EQ(screen.Widget()->windowTitle(), QString::fromUtf8("更新画面:12"));
  EXPECT_EQ(screen.Caption(), "更新画面:12");
  screen.Unload();
}

TEST(ScreenLifecycle, SavePictureWritesThePngOfTheOpenScreen) {
  ProbeScreen screen;
  // A screen that is not open has no window to picture, so this must throw.
  EXPECT_THROW(screen.SavePicture("unused.png"), corvalen::Error);
  screen.Show();
  const QTemporaryDir folder;  // of this run alone: gtest's TempDir() is shared by every user
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("toolkit_screen.png").toStdString();
  screen.SavePicture(path);
  QImage image(QString::fromStdString(path));
  // An image that failed to load has size 0 by 0, so a missing or unreadable file fails here as
  // well.
  EXPECT_EQ(image.size(), screen.Widget()->size());
  screen.Unload();
}

}  // namespace
}  // namespace quillby::toolkit
