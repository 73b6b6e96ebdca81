// SPDX-License-Identifier: MIT
// The screens as a desktop user and a screen reader meet them: what each control is read
// out as, Enter on the detail screen's first button, and a click into an update screen's
// boxes.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

// Checks the screens through Qt's accessibility and input layers rather than through the screens'
// own properties. Name checks list each control with its expected text, and label checks follow
// the accessibility relation from a box to its label. The tests open the list first, then detail
// screens from its rows and update screens from those. A modal screen is examined inside a
// callback, which stores what it saw in locals for checks after the screen is gone.
std::string AccessibleName(const toolkit::Control& control) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control.Widget());
  // A missing interface becomes a text naming the control, so the comparison fails readably
  // instead of crashing on a null pointer.
  if (!accessible) return "<no accessible interface for " + control.Name() + ">";
  return accessible->text(QAccessible::Name).toStdString();
}

struct Named {
  const toolkit::Control* control;
  std::string name;
};

// The ASSERT returns from this helper only: it skips the remaining controls, but the calling test
// goes on with its next screen.
void ExpectNames(const std::vector<Named>& expected) {
  for (const Named& n : expected) {
    ASSERT_NE(n.control->Widget(), nullptr) << n.control->Name();
    EXPECT_EQ(AccessibleName(*n.control), n.name) << n.control->Name();
  }
}

// A template because it serves detail and update screens alike through their equally named boxes.
// The result points into the screen, which must outlive it.
template <class S>
std::vector<Named> CardBoxesByLabel(const S& screen) {
  return {{&screen.Text0, "id"},
          {&screen.Text1, "名前"},
          {&screen.Text2, "住所"},
          {&screen.Text3, "電話"},
          {&screen.Text4, "FAX"}};
}

class DesktopTest : public ScreensTest {};

TEST_F(DesktopTest, EveryControlIsReadOutByWhatItIsOrDoes) {
  Form3& list = OpenList();
  ExpectNames({{&list.Text0, "id"},
               {&list.Text1, "strName"},
               {&list.Text2, "strAddr"},
               {&list.Text3, "strTel"},
               {&list.Text4, "strFax"},
               {&list.DataGrid1, "カード一覧"},
               {&list.Command1[0], "前のカードへ"},
               {&list.Command1[1], "次のカードへ"},
               {&list.Command2, "詳細画面"},
               {&list.Command3, "連動詳細画面"}});
  // The names are heard, not seen: the buttons still show the arrows.
  EXPECT_EQ(qobject_cast<QAbstractButton*>(list.Command1[0].Widget())->text(), "<<");
  EXPECT_EQ(qobject_cast<QAbstractButton*>(list.Command1[1].Widget())->text(), ">>");
  EXPECT_EQ(GridHeadings(list.DataGrid1),
            (std::vector<std::string>{"id", "strName", "strAddr", "strTel", "strFax"}));

  Form1& detail = OpenDetail(list, 1);
  ExpectNames(CardBoxesByLabel(detail));
  ExpectNames({{&detail.Command1, "MODALの更新画面"}, {&detail.Command2, "MODELESSの更新画面"}});
  Form4& linked = OpenLinked(list, 2);
  ExpectNames(CardBoxesByLabel(linked));
  Form2& update = OpenUpdate(detail);
  ExpectNames(CardBoxesByLabel(update));
  ExpectNames({{&update.Command1, "同期"}, {&update.Check1, "Cancel"}});
  // An update screen's caption ends in its window handle, so the expected text has to be built at
  // run time.
  EXPECT_EQ(ShownCaption(update), "更新画面:" + std::to_string(update.hWnd()));
}

// The caption of the label each box is labelled by, for a screen reader's label-for and
// labelled-by relations; "" for a box with none.
template <class S>
std::vector<std::string> LabelsOfBoxes(const S& screen) {
  std::vector<std::string> labels;
  for (const toolkit::TextBox* box :
       {&screen.Text0, &screen.Text1, &screen.Text2, &screen.Text3, &screen.Text4}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box->Widget());
    std::string label;
    // Names of several labels would be joined into one string, so a box tied to two labels fails
    // the comparison just as one with no label does.
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
      label += other->text(QAccessible::Name).toStdString();
    }
    labels.push_back(label);
  }
  return labels;
}

QAccessible::Role RoleOf(const toolkit::Screen& screen) {
  return QAccessible::queryAccessibleInterface(screen.Widget())->role();
}

TEST_F(DesktopTest, WindowsAreFramesOrAModalDialogAndEveryCardBoxIsLabelledByItsLabel) {
  const std::vector<std::string> labels{"id", "名前", "住所", "電話", "FAX"};
  Form3& list = OpenList();
  EXPECT_EQ(RoleOf(list), QAccessible::Window);
  EXPECT_EQ(LabelsOfBoxes(list), std::vector<std::string>(5, "")) << "the grid names them";
  Form1& detail = OpenDetail(list, 0);
  Form4& linked = OpenLinked(list, 1);
  Form2& modeless = OpenUpdate(linked);
  for (const toolkit::Screen* screen :
       std::initializer_list<const toolkit::Screen*>{&detail, &linked, &modeless}) {
    EXPECT_EQ(RoleOf(*screen), QAccessible::Window) << screen->Caption();
  }
  EXPECT_EQ(LabelsOfBoxes(detail), labels);
  EXPECT_EQ(LabelsOfBoxes(linked), labels);
  EXPECT_EQ(LabelsOfBoxes(modeless), labels);
  // These starting values match none of the expectations below, so the test also fails if the
  // callback never runs.
  QAccessible::Role modalRole = QAccessible::NoRole;
  bool modalState = false;
  std::vector<std::string> modalLabels;
  WhileModal([&] { Press(detail.Command1); },
             [&](toolkit::Screen& modal) {
               QAccessibleInterface* accessible =
                   QAccessible::queryAccessibleInterface(modal.Widget());
               modalRole = accessible->role();
               modalState = accessible->state().modal;
               // If the modal screen is not a Form2, modalLabels stays empty and the last
               // comparison fails.
               if (auto* update = dynamic_cast<Form2*>(&modal))
                 modalLabels = LabelsOfBoxes(*update);
               // Unloading comes last because every read above needs the window still open.
               modal.Unload();
             });
  EXPECT_EQ(modalRole, QAccessible::Dialog);
  EXPECT_TRUE(modalState);
  EXPECT_EQ(modalLabels, labels);
}

TEST_F(DesktopTest, EnterOnTheDetailScreensFirstButtonOpensAModalUpdateScreenOverIt) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  // QApplication::focusWidget() is null while no window of the application has the focus, so the
  // window must be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(detail.Widget()));
  // Nothing here sets the focus: the button must have it from opening alone, or Enter would not
  // reach it for a real user.
  ASSERT_EQ(QApplication::focusWidget(), detail.Command1.Widget());
  QWidget* owner = nullptr;
  Card shown;
  WhileModal([&] { QTest::keyClick(detail.Command1.Widget(), Qt::Key_Return); },
             [&](toolkit::Screen& modal) {
               // Read before Unload and compared later by address only. It shows that the modal
               // screen belongs to the detail screen's window.
               owner = modal.Widget()->parentWidget();
               if (auto* update = dynamic_cast<Form2*>(&modal)) shown = ShownCard(*update);
               modal.Unload();
             });
  EXPECT_EQ(owner, detail.Widget());
  EXPECT_EQ(shown, (Card{"0", "test01", "test02", "test03", "test04"}));
}

TEST_F(DesktopTest, AClickIntoAnUpdateScreensBoxSelectsItsWholeText) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 2));
  ASSERT_TRUE(QTest::qWaitForWindowActive(update.Widget()));
  for (toolkit::TextBox* box : {&update.Text1, &update.Text2, &update.Text3, &update.Text4}) {
    auto* edit = qobject_cast<QLineEdit*>(box->Widget());
    ASSERT_NE(edit, nullptr);
    // Four pixels from the right edge, at half height. A plain click there would leave the caret
    // at that spot with nothing selected, so a selection starting at 0 and covering the whole
    // text, such as the six characters of "test21", must come from the screen's own handling.
    const QPoint nearTheEnd(edit->width() - 4, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, nearTheEnd);
    EXPECT_EQ(QApplication::focusWidget(), edit) << box->Name();
    EXPECT_EQ(box->SelStart(), 0) << box->Name();
    EXPECT_EQ(box->SelLength(), toolkit::Len(box->Text())) << box->Name();
  }
  EXPECT_EQ(update.Check1.Value(), toolkit::CheckState::Unchecked) << "selecting is no edit";
}

}  // namespace
}  // namespace quillby::test
