// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "corvalen/Error.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::MsgBoxRecorder;
using test::ProbeScreen;

// Checks MsgBox and the boundary that turns an error escaping a handler into a message box. MsgBox
// hands its prompt, style and title to one replaceable presenter; most cases put a MsgBoxRecorder
// there and inspect what it collected, while one leaves the default in place and answers the real
// Qt box from a test::WhenModal callback. For the boundary, FaultyScreen throws from one chosen
// handler, and the recorded prompt is compared with what ErrorPrompt builds.
TEST(MsgBox, GoesThroughThePresenterWithPromptStyleAndTheProgramsName) {
  MsgBoxRecorder recorder;
  EXPECT_EQ(MsgBox("同期失敗", MsgBoxStyle::Information), MsgBoxResult::Ok);
  EXPECT_EQ(MsgBox("同期失敗!!"), MsgBoxResult::Ok);
  // Stops the test here if a box is missing, since the indexing below would run past the end.
  ASSERT_EQ(recorder.boxes.size(), 2u);
  EXPECT_EQ(recorder.boxes[0].prompt, "同期失敗");
  EXPECT_EQ(static_cast<std::int32_t>(recorder.boxes[0].style), 64);
  // Leaving the style out gives 0, the plain box.
  EXPECT_EQ(static_cast<std::int32_t>(recorder.boxes[1].style), 0);
  EXPECT_EQ(recorder.boxes[0].title, QApplication::applicationDisplayName().toStdString());
  EXPECT_FALSE(recorder.boxes[0].title.empty());
}

TEST(MsgBox, UnknownStyleIsAnError) {
  MsgBoxRecorder recorder;
  // 65 is Information's 64 plus 1, so a known style does not make a combined value acceptable.
  for (std::int32_t style : {1, 4, 65, -1}) {
    try {
      MsgBox("x", static_cast<MsgBoxStyle>(style));
      ADD_FAILURE() << "style " << style << " accepted";
    } catch (const corvalen::Error& error) {
      EXPECT_EQ(error.Number(), 5);
    }
  }
  // The style is checked before the presenter is called, so a rejected box is never presented.
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST(MsgBox, ReplacingThePresenterReturnsThePreviousOne) {
  int first = 0;
  MsgBoxPresenter original = SetMsgBoxPresenter([&](auto&, auto, auto&) {
    ++first;
    return MsgBoxResult::Ok;
  });
  // Puts the original back and receives the lambda in exchange. The lambda refers to the local
  // `first`, so it must not stay installed after this test.
  MsgBoxPresenter mine = SetMsgBoxPresenter(std::move(original));
  EXPECT_EQ(mine("p", MsgBoxStyle::OkOnly, "t"), MsgBoxResult::Ok);
  EXPECT_EQ(first, 1);
}

TEST(MsgBox, DefaultPresenterShowsAModalQtBoxWithOkAndTheIcon) {
  struct Case {
    MsgBoxStyle style;
    QMessageBox::Icon icon;
  };
  for (const Case& c : {Case{MsgBoxStyle::OkOnly, QMessageBox::NoIcon},
                        Case{MsgBoxStyle::Information, QMessageBox::Information}}) {
    QString text, title;
    // Critical is neither expected icon, so a callback that did not run fails the comparison.
    QMessageBox::Icon icon = QMessageBox::Critical;
    bool onlyOk = false;
    test::WhenModal whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // Inside the callback a failed ASSERT leaves only the lambda, not the test.
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      onlyOk = box->buttons().size() == 1 && box->button(QMessageBox::Ok);
      // Answers the box; MsgBox below cannot return until it closes.
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MsgBox("同期依頼は\r\n更新画面:5\r\n", c.style), MsgBoxResult::Ok);
    EXPECT_TRUE(whenModal.ran());
    EXPECT_FALSE(whenModal.timedOut());
    // Each "\r\n" of the prompt reaches the Qt box as a single "\n".
    EXPECT_EQ(text, QString::fromUtf8("同期依頼は\n更新画面:5\n"));
    EXPECT_EQ(title, QApplication::applicationDisplayName());
    EXPECT_EQ(icon, c.icon);
    EXPECT_TRUE(onlyOk);
  }
}

TEST(ErrorBoundary, PromptCarriesNumberAndDescription) {
  EXPECT_EQ(ErrorPrompt(91, "オブジェクトがありません。"),
            "実行時エラー '91':\r\n\r\nオブジェクトがありません。");
  EXPECT_EQ(ErrorPrompt(-2147221504, "d"), "実行時エラー '-2147221504':\r\n\r\nd");
  // Number 0 drops the quoted number altogether; this is the form a standard exception gets,
  // having no number of its own.
  EXPECT_EQ(ErrorPrompt(0, "bad_alloc"), "実行時エラー:\r\n\r\nbad_alloc");
}

// A screen with a raising handler of every kind; `raise` picks which one throws.
class FaultyScreen : public ProbeScreen {
 public:
  enum class Where { None, Load, Unload, Click, Change, Corvalen };
  // No handler passes None to Fail, so a screen left at this default, like the bystander below,
  // never throws.
  Where raise = Where::None;
  bool standardException = false;
  int clicks = 0;

  FaultyScreen() {
    onLoad = [this] { Fail(Where::Load); };
    onUnload = [this] { Fail(Where::Unload); };
    onCorvalen = [this](corvalen::CorvalenEvent&) { Fail(Where::Corvalen); };
    Command1.OnClick([this] {
      // Counted before the throw, so a failing click still shows up in `clicks`.
      ++clicks;
      Fail(Where::Click);
    });
    Text1.OnChange([this] { Fail(Where::Change); });
  }
  CommandButton Command1{*this, "Command1", {0, 0, 1215, 495}, "go"};
  TextBox Text1{*this, "Text1", {0, 600, 1215, 270}};

 private:
  // Every handler calls this with its own place, and only the one equal to `raise` goes on to
  // throw: a std::runtime_error if standardException is set, otherwise a corvalen::Error numbered
  // 3021.
  void Fail(Where where) {
    if (where != raise) return;
    if (standardException) throw std::runtime_error("standard failure");
    throw corvalen::Error(3021, "BOF/EOFの可能性があります", "source");
  }
};

TEST(ErrorBoundary, ErrorEscapingAnyHandlerBecomesAMessageBoxAndTheProgramGoesOn) {
  using Where = FaultyScreen::Where;
  const std::string expected = ErrorPrompt(3021, "BOF/EOFの可能性があります");
  // Each pass takes the screen through load, click, change, broadcast and unload with a single
  // failing step. With Where::Click, Show succeeds, the click counts 1 and throws, one box is
  // recorded, and the remaining steps still run.
  for (Where where : {Where::Load, Where::Unload, Where::Click, Where::Change, Where::Corvalen}) {
    SCOPED_TRACE(static_cast<int>(where));
    MsgBoxRecorder recorder;
    FaultyScreen screen, bystander;
    test::Listener listener;
    screen.raise = where;
    screen.Show();
    bystander.Show();
    EXPECT_TRUE(screen.Loaded()) << "a failing Load still opens the screen";
    test::Click(screen.Command1.Widget());
    // Setting the text from code raises the change handler, which is what yields the box for
    // Where::Change.
    screen.Text1.Text("typed");
    listener.Send(3);
    EXPECT_EQ(bystander.received, std::vector<std::int32_t>{3}) << "the broadcast went on";
    screen.Unload();
    EXPECT_FALSE(screen.Loaded()) << "a failing Unload still closes the screen";
    EXPECT_EQ(screen.clicks, 1);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].prompt, expected);
    EXPECT_EQ(recorder.boxes[0].style, MsgBoxStyle::Critical);
    bystander.Unload();
  }
}

TEST(ErrorBoundary, StandardExceptionIsShownWithItsText) {
  MsgBoxRecorder recorder;
  FaultyScreen screen;
  screen.raise = FaultyScreen::Where::Click;
  screen.standardException = true;
  screen.Show();
  test::Click(screen.Command1.Widget());
  // A second click proves the button still works after the first error: two clicks, two boxes.
  test::Click(screen.Command1.Widget());
  EXPECT_EQ(screen.clicks, 2);
  ASSERT_EQ(recorder.boxes.size(), 2u);
  EXPECT_EQ(recorder.boxes[1].prompt, ErrorPrompt(0, "standard failure"));
  screen.Unload();
}

}  // namespace
}  // namespace quillby::toolkit
