// SPDX-License-Identifier: MIT
// What assistive technologies are told of the screens: the role and state of their windows
// and message boxes, labels related to the controls they name, and Qt's own texts in
// Japanese.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <memory>

#include "corvalen/Error.h"
#include "quillby/toolkit/Label.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::ProbeScreen;

// Reads the accessibility interfaces that Qt gives for shown screens and compares their roles,
// modal state, label relations and menu texts with what is expected. Modal screens and boxes block
// the code that shows them, so their state is captured from WhenModal callbacks running in the
// nested event loop and compared after Show has returned. A widget can be queried only while its
// screen is shown, because the window goes with Unload.
struct Seen {
  QAccessible::Role role = QAccessible::NoRole;
  bool modal = false;
};

// A widget without an accessible interface gives NoRole and not modal, so the role comparison
// fails instead of a null pointer being followed. The modal state is a bit-field of an integer
// type, which the braces would not narrow to bool without the cast.
Seen SeenOf(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (!accessible) return {};
  return {accessible->role(), static_cast<bool>(accessible->state().modal)};
}

TEST(Accessibility, ScreensAreFramesAModalScreenAModalDialogAndAMessageBoxAnAlert) {
  ProbeScreen owner("owner"), modal("modal");
  owner.Show();
  Seen ownerSeen = SeenOf(owner.Widget());
  Seen modalSeen, boxSeen, ownerDuringModal;
  // The box must really come up to be queried, so no presenter is set during the modal run. The
  // earlier one is put back right after Show returns, before an assertion can leave the test.
  const MsgBoxPresenter previous = SetMsgBoxPresenter({});
  modal.onCorvalen = [&](corvalen::CorvalenEvent&) { MsgBox("箱", MsgBoxStyle::Information); };
  test::WhenModal whenModal([&](QWidget* shown) {
    modalSeen = SeenOf(shown);
    ownerDuringModal = SeenOf(owner.Widget());
    // A box raised inside the modal screen's handler, answered by a poll of its own.
    test::WhenModal whenBox([&](QWidget* box) {
      boxSeen = SeenOf(box);
      if (auto* messageBox = qobject_cast<QMessageBox*>(box)) messageBox->accept();
    });
    // whenBox has to exist before this broadcast: the handler's MsgBox blocks until the box is
    // accepted. Unloading afterwards ends the modal loop and lets Show return.
    test::Listener().Send(7);
    modal.Unload();
  });
  modal.Show(1, owner);
  SetMsgBoxPresenter(previous);
  ASSERT_TRUE(whenModal.ran());

  EXPECT_EQ(ownerSeen.role, QAccessible::Window);
  EXPECT_FALSE(ownerSeen.modal);
  EXPECT_EQ(modalSeen.role, QAccessible::Dialog);
  EXPECT_TRUE(modalSeen.modal);
  EXPECT_EQ(ownerDuringModal.role, QAccessible::Window);
  EXPECT_FALSE(ownerDuringModal.modal);
  EXPECT_EQ(boxSeen.role, QAccessible::AlertMessage);
  // A screen shown modeless after it was modal is a frame again, in a new window.
  modal.Show();
  EXPECT_EQ(SeenOf(modal.Widget()).role, QAccessible::Window);
  EXPECT_FALSE(SeenOf(modal.Widget()).modal);
  modal.Unload();
  owner.Unload();
}

// A label beside a box, named as screens name their boxes.
class LabelledScreen : public ProbeScreen {
 public:
  // The members are constructed before this body runs, so Text1 and Label1 can be used here
  // although they are declared below.
  LabelledScreen() {
    Text1.AccessibleName("名前");
    Label1.Buddy(Text1);
  }
  TextBox Text1{*this, "Text1", {480, 600, 2475, 270}, "test01"};
  Label Label1{*this, "Label1", {60, 660, 360, 180}, "名前"};
  Label Label2{*this, "Label2", {60, 1200, 360, 180}, "住所"};
};

// An empty result means either that the widget has no accessible interface or that it has no
// relation of the kind asked for.
std::vector<std::pair<QAccessibleInterface*, QAccessible::Relation>> RelationsOf(
    QWidget* widget, QAccessible::Relation match) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (!accessible) return {};
  auto relations = accessible->relations(match);
  return {relations.begin(), relations.end()};
}

TEST(Accessibility, ALabelAndItsBuddyAreRelatedBothWaysAndTheNameStays) {
  LabelledScreen screen;
  screen.Show();
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(screen.Text1.Widget());
  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(screen.Label1.Widget());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(label, nullptr);

  // The relation is asked for from both ends: the box asked for Label gives Label1, and the label
  // asked for Labelled gives Text1.
  const auto labelledBy = RelationsOf(screen.Text1.Widget(), QAccessible::Label);
  ASSERT_EQ(labelledBy.size(), 1u);
  EXPECT_EQ(labelledBy[0].first->object(), screen.Label1.Widget());
  const auto labelFor = RelationsOf(screen.Label1.Widget(), QAccessible::Labelled);
  ASSERT_EQ(labelFor.size(), 1u);
  EXPECT_EQ(labelFor[0].first->object(), screen.Text1.Widget());
  EXPECT_TRUE(RelationsOf(screen.Label2.Widget(), QAccessible::Labelled).empty())
      << "a label without a buddy names nothing";
  EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "名前");
  EXPECT_EQ(screen.Label1.Buddy(), &screen.Text1);
  screen.Unload();

  // The relation is made again with every new window.
  screen.Show();
  EXPECT_EQ(RelationsOf(screen.Text1.Widget(), QAccessible::Label).size(), 1u);
  screen.Unload();
}

TEST(Accessibility, ALabelNamesNoControlOfAnotherScreen) {
  LabelledScreen one, other;
  try {
    // A buddy on another screen is refused with error 5, and the refused call leaves Label2
    // without a buddy.
    one.Label2.Buddy(other.Text1);
    ADD_FAILURE() << "no error";
  } catch (const corvalen::Error& error) {
    EXPECT_EQ(error.Number(), 5);
  }
  EXPECT_EQ(one.Label2.Buddy(), nullptr);
}

TEST(Accessibility, QtsOwnTextsAreJapanese) {
  ProbeScreen screen;
  TextBox Text1{screen, "Text1", {120, 120, 2475, 270}, "test01"};
  screen.Show();
  auto* edit = static_cast<QLineEdit*>(Text1.Widget());
  // The caller owns the menu that createStandardContextMenu returns, and the actions go with it,
  // so their texts are copied out below.
  std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  std::vector<std::string> texts;
  for (QAction* action : menu->actions()) {
    // The shortcut follows a tab.
    if (!action->isSeparator()) texts.push_back(action->text().section('\t', 0, 0).toStdString());
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)",
                                      "貼り付け(&P)", "削除", "すべてを選択"}));
  screen.Unload();
}

}  // namespace
}  // namespace quillby::toolkit
