// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include "corvalen/Error.h"
#include "quillby/toolkit/CheckBox.h"
#include "quillby/toolkit/ControlArray.h"
#include "quillby/toolkit/Label.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::Edit;

using test::ProbeScreen;

// Drives text boxes, check boxes, buttons and labels on a probe screen and compares the toolkit's
// properties and events with the Qt widgets underneath. Properties can be set while a screen is
// closed, but Widget() is used only between Show and Unload, and a widget fetched before Unload is
// not the one of the next Show. Error cases go through ErrorNumber, which returns the number of a
// thrown corvalen::Error and 0 when the action throws nothing, so a missing error shows up as a
// wrong number.
std::int32_t ErrorNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const corvalen::Error& error) {
    return error.Number();
  }
  return 0;
}

// A text box whose Change handler records the text it sees each time.
struct ChangeProbe {
  // The screen is declared before the box because the box is constructed on it; destruction runs
  // the other way, so the box goes first.
  ProbeScreen screen;
  TextBox box{screen, "Text1", {480, 600, 2475, 270}, "design"};
  std::vector<std::string> changes;
  ChangeProbe() {
    // The handler holds the address of this object, so a ChangeProbe must stay where it was made.
    box.OnChange([this] { changes.push_back(box.Text()); });
  }
};

TEST(TextBoxChange, RaisedAfterEveryChangeByCodeButNotForTheSameTextOrTheWindowsMaking) {
  ChangeProbe probe;
  probe.box.Text("before show");  // closed: no event
  probe.screen.Show();
  EXPECT_TRUE(probe.changes.empty()) << "making the window raised Change";
  probe.box.Text("山田");
  probe.box.Text("山田");
  probe.box.Text("");
  // Three assignments give two records: the second 山田 equals the text already there, while the
  // empty text is a real change.
  EXPECT_EQ(probe.changes, (std::vector<std::string>{"山田", ""}));
  EXPECT_EQ(Edit(probe.box)->text(), QString());
  probe.screen.Unload();
  probe.box.Text("closed again");
  EXPECT_EQ(probe.changes.size(), 2u);
}

TEST(TextBoxChange, TheWindowOfAClosedScreenReachesItsControlsNoMore) {
  ChangeProbe probe;
  CheckBox check{probe.screen, "Check1", {480, 1200, 2475, 270}, "check"};
  probe.screen.Show();
  probe.box.Text("open");
  // A QPointer turns null once its widget is deleted, so the assertion below proves that both old
  // widgets still exist before they are touched.
  const QPointer<QLineEdit> edit = Edit(probe.box);
  const QPointer<QCheckBox> box = static_cast<QCheckBox*>(check.Widget());
  probe.screen.Unload();
  // The closed window lingers until the event loop runs; what happens to it is no change.
  ASSERT_TRUE(edit && box);
  // These calls go straight to the Qt widgets. Were the old window still connected to its
  // controls, they would change the Text and Value read below and run the Change handler.
  edit->setText("after close");
  box->setChecked(true);
  EXPECT_EQ(probe.changes, std::vector<std::string>{"open"});
  EXPECT_EQ(probe.box.Text(), "open");
  EXPECT_EQ(check.Value(), CheckState::Unchecked);
}

TEST(TextBoxChange, RaisedForEveryCharacterTheUserTypesJapaneseIncluded) {
  ChangeProbe probe;
  probe.screen.Show();
  // Emptying the box, which still holds the design text, may itself be recorded as a change, so
  // the list is cleared after it and not before.
  Edit(probe.box)->clear();
  probe.changes.clear();
  Edit(probe.box)->setFocus();
  test::TypeText(probe.box.Widget(), "東京a");
  EXPECT_EQ(probe.changes, (std::vector<std::string>{"東", "東京", "東京a"}));
  EXPECT_EQ(probe.box.Text(), "東京a");
  probe.screen.Unload();
}

TEST(TextBoxChange, LockedBoxRefusesTypingButTakesCode) {
  ChangeProbe probe;
  // The lock is set before there is a window, so it also has to be carried over to the widget that
  // Show makes.
  probe.box.Locked(true);
  probe.screen.Show();
  EXPECT_TRUE(Edit(probe.box)->isReadOnly());
  Edit(probe.box)->setFocus();
  test::TypeText(probe.box.Widget(), "x");
  EXPECT_EQ(probe.box.Text(), "design");
  EXPECT_TRUE(probe.changes.empty());
  probe.box.Text("by code");
  EXPECT_EQ(probe.changes, std::vector<std::string>{"by code"});
  probe.screen.Unload();
}

// Reads back what was set as well as what Qt selected. QString counts UTF-16 units, in which the
// selection 😀b is 3 long, while SelLength must give 2, so positions have to be converted in both
// directions.
TEST(TextBoxSelection, SelStartAndSelLengthCountCharacters) {
  struct Case {
    const char* text;
    std::int32_t start, length;
    const char* selected;
    std::int32_t readStart, readLength;
  };
  const Case cases[] = {
      {"日本語テキスト", 2, 3, "語テキ", 2, 3},
      {"a😀b日本", 1, 2, "😀b", 1, 2},  // a character outside the BMP is one character
      {"東京", 1, 10, "京", 1, 1},    // a length past the end stops at the end
      {"東京", 5, 1, "", 2, 0},       // so does a start
      {"abc", 0, 0, "", 0, 0},
  };
  ProbeScreen screen;
  TextBox box(screen, "Text1", {0, 0, 2475, 270});
  screen.Show();
  for (const Case& c : cases) {
    // The order matters, as the length is cut to what follows the start: in 東京 a start of 1 leaves
    // one character, so a length of 10 reads back as 1.
    box.Text(c.text);
    box.SelStart(c.start);
    box.SelLength(c.length);
    EXPECT_EQ(Edit(box)->selectedText(), QString::fromUtf8(c.selected)) << c.text;
    EXPECT_EQ(box.SelStart(), c.readStart) << c.text;
    EXPECT_EQ(box.SelLength(), c.readLength) << c.text;
  }
  // Values past the end are cut off, but negative ones are refused with error 380.
  EXPECT_EQ(ErrorNumber([&] { box.SelStart(-1); }), 380);
  EXPECT_EQ(ErrorNumber([&] { box.SelLength(-1); }), 380);
  screen.Unload();
}

TEST(TextBoxSelection, LenCountsCharactersOfUtf8Text) {
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("abc"), 3);
  EXPECT_EQ(Len("test01"), 6);
  // Characters are counted, not bytes: 日本語 takes nine bytes in UTF-8 and counts 3, and a😀b takes
  // six and also counts 3.
  EXPECT_EQ(Len("日本語"), 3);
  EXPECT_EQ(Len("a😀b"), 3);
}

TEST(TextBoxFocus, GotFocusHandlerSelectionIsTheOneThatStays) {
  ProbeScreen screen;
  TextBox first(screen, "Text0", {0, 0, 1215, 270}, "id");
  TextBox second(screen, "Text1", {0, 400, 1215, 270}, "名前の欄");
  int gotFocus = 0;
  second.OnGotFocus([&] {
    ++gotFocus;
    second.SelStart(0);
    second.SelLength(Len(second.Text()));
  });
  screen.Show();
  // Qt reports no focus widget until the window is active, so the focus checks have to wait for
  // that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.Widget()));
  EXPECT_EQ(QApplication::focusWidget(), first.Widget());
  QTest::keyClick(first.Widget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), second.Widget());
  EXPECT_EQ(gotFocus, 1);
  EXPECT_EQ(Edit(second)->selectedText(), QString::fromUtf8("名前の欄"));
  // QLineEdit selects its text by itself when the focus comes by Tab, but not for
  // OtherFocusReason. With the old selection removed first, the second round can find a selection
  // only if the handler made it.
  first.Widget()->setFocus(Qt::OtherFocusReason);
  Edit(second)->deselect();
  second.Widget()->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(gotFocus, 2);
  EXPECT_EQ(second.SelLength(), 4);
  screen.Unload();
}

TEST(TextBoxLook, ButtonFaceBackgroundUsesTheButtonColour) {
  ProbeScreen screen;
  TextBox plain(screen, "Text1", {0, 0, 1215, 270});
  TextBox face(screen, "Text0", {0, 400, 1215, 270});
  face.BackColor(SystemColor::ButtonFace);
  screen.Show();
  // The expected colours come from the application's own palette for this kind of widget, so the
  // test holds under whatever style is in use.
  const QPalette standard = QApplication::palette(plain.Widget());
  EXPECT_EQ(face.Widget()->palette().color(QPalette::Base), standard.color(QPalette::Button));
  EXPECT_EQ(plain.Widget()->palette().color(QPalette::Base), standard.color(QPalette::Base));
  screen.Unload();
}

TEST(CheckBoxValue, ClickTogglesAndCodeSetsZeroOrOne) {
  ProbeScreen screen;
  CheckBox box(screen, "Check1", {3240, 2160, 915, 315}, "Cancel");
  screen.Show();
  auto* widget = static_cast<QCheckBox*>(box.Widget());
  EXPECT_EQ(widget->text(), "Cancel");
  EXPECT_EQ(static_cast<std::int16_t>(box.Value()), 0);
  test::Click(widget);
  EXPECT_EQ(static_cast<std::int16_t>(box.Value()), 1);
  test::Click(widget);
  EXPECT_EQ(box.Value(), CheckState::Unchecked);
  box.Value(CheckState::Checked);
  EXPECT_TRUE(widget->isChecked());
  // A refused value must leave the old one in place: the box still reads Checked after both
  // errors.
  for (const std::int16_t other : {std::int16_t{2}, std::int16_t{-1}}) {
    EXPECT_EQ(ErrorNumber([&] { box.Value(static_cast<CheckState>(other)); }), 380) << other;
  }
  EXPECT_EQ(box.Value(), CheckState::Checked);
  screen.Unload();
  // Set while closed, the value has to appear in the next window. That window has a new QCheckBox,
  // so the widget is fetched again and the old pointer is not used.
  box.Value(CheckState::Unchecked);
  screen.Show();
  EXPECT_FALSE(static_cast<QCheckBox*>(box.Widget())->isChecked());
  screen.Unload();
}

TEST(ButtonArray, ClickPassesTheIndexOfTheButton) {
  ProbeScreen screen;
  CommandButtonArray arrows(screen, "Command1");
  arrows.Add(0, {540, 2700, 1215, 495}, "<<");
  arrows.Add(1, {1800, 2700, 1215, 495}, ">>");
  std::vector<std::int16_t> clicked;
  // One handler serves the whole array and tells the buttons apart by the index given to Add, not
  // by the order of the clicks.
  arrows.OnClick([&](std::int16_t index) { clicked.push_back(index); });
  screen.Show();
  test::Click(arrows[1].Widget());
  test::Click(arrows[0].Widget());
  test::Click(arrows[1].Widget());
  EXPECT_EQ(clicked, (std::vector<std::int16_t>{1, 0, 1}));
  EXPECT_EQ(arrows[1].Widget()->objectName(), "Command1(1)");
  EXPECT_EQ(arrows[0].Caption(), "<<");
  // An index that was never added gives error 340, and adding one that is already taken gives 360.
  EXPECT_EQ(ErrorNumber([&] { arrows[2]; }), 340);
  EXPECT_EQ(ErrorNumber([&] { arrows.Add(1, {}, "again"); }), 360);
  screen.Unload();
}

TEST(FocusOrder, FirstFocusAndTabFollowTheTabIndexAndLabelsTakeNone) {
  // A detail screen's order: the buttons first, then the boxes from the bottom up.
  ProbeScreen screen;
  TextBox text0(screen, "Text0", {540, 180, 1215, 270});
  TextBox text1(screen, "Text1", {540, 660, 1215, 270});
  CommandButton command1(screen, "Command1", {1980, 720, 2175, 495}, "MODAL");
  CommandButton command2(screen, "Command2", {1980, 1320, 2175, 495}, "MODELESS");
  Label label(screen, "Label1(4)", {120, 240, 360, 180}, "id", Alignment::Center);
  // The indexes run against the order of construction and leave gaps. The label holds 2, between
  // command2 at 1 and text1 at 5, and has to be passed over.
  text0.TabIndex(10);
  text1.TabIndex(5);
  command1.TabIndex(0);
  command2.TabIndex(1);
  label.TabIndex(2);
  screen.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.Widget()));
  std::vector<QWidget*> order{QApplication::focusWidget()};
  // Four Tabs go from command1 to command2, text1 and text0 and then wrap round to command1, which
  // makes five entries with the starting one.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(order, (std::vector<QWidget*>{command1.Widget(), command2.Widget(), text1.Widget(),
                                          text0.Widget(), command1.Widget()}));
  EXPECT_EQ(label.Widget()->focusPolicy(), Qt::NoFocus);
  auto* shown = static_cast<QLabel*>(label.Widget());
  EXPECT_EQ(shown->text(), "id");
  EXPECT_TRUE(shown->alignment() & Qt::AlignHCenter);
  screen.Unload();
}

}  // namespace
}  // namespace quillby::toolkit
