// SPDX-License-Identifier: MIT
#include "tests/quillby/screens/ScreensTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <stdexcept>

namespace quillby {
// Drives the screens through their Qt widgets, so that tests act and look as a user would, and
// gives cards a readable form in failure messages. Small lookups turn a toolkit control into its
// Qt widget and record a failure when there is none; the action helpers then send clicks and keys,
// and the reading helpers return what the widget shows. The fixture builds on both: it chooses a
// list row, presses a button and demands the screen that should follow. Update screens need a
// detail screen and detail screens need the list, so tests open them in that order.
void PrintTo(const Card& card, std::ostream* os) {
  *os << "{" << card.id << " | " << card.strName << " | " << card.strAddr << " | " << card.strTel
      << " | " << card.strFax << "}";
}
}  // namespace quillby

namespace quillby::test {

namespace {
// EXPECT_NE records the failure but does not stop, so the null still reaches the caller, which
// must test it before use.
QLineEdit* EditOf(const toolkit::TextBox& box) {
  auto* edit = qobject_cast<QLineEdit*>(box.Widget());
  EXPECT_NE(edit, nullptr) << box.Name() << " has no widget";
  return edit;
}

QAbstractItemView* ViewOf(const toolkit::DataGrid& grid) {
  auto* view = qobject_cast<QAbstractItemView*>(grid.Widget());
  EXPECT_NE(view, nullptr) << grid.Name() << " has no item view";
  return view;
}

// Ends the test with a failure when a screen the test needs did not open.
template <class T>
T& Require(T* screen, const char* what) {
  if (!screen) {
    ADD_FAILURE() << "expected " << what << " to open";
    // The function returns a reference and so has nothing to give back here; the exception leaves
    // the fixture helper and the test body at once.
    throw std::runtime_error("missing screen");
  }
  return *screen;
}

// Matches by widget pointer among the loaded screens, so a modal window that belongs to no screen
// gives null.
toolkit::Screen* ScreenOf(const QWidget* widget) {
  for (toolkit::Screen* screen : Forms()) {
    if (screen->Loaded() && screen->Widget() == widget) return screen;
  }
  return nullptr;
}

}  // namespace

Card CardOf(const Message& message) { return ReadCardPayload(message.Delivery); }

void Press(toolkit::CommandButton& button) {
  // ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_NE(button.Widget(), nullptr) << button.Name() << " has no widget";
  QTest::mouseClick(button.Widget(), Qt::LeftButton);
}

void Tick(toolkit::CheckBox& box) {
  auto* check = qobject_cast<QAbstractButton*>(box.Widget());
  ASSERT_NE(check, nullptr) << box.Name() << " has no widget";
  // A click toggles, so calling this on a box that is already ticked clears it.
  check->click();
}

void Focus(toolkit::TextBox& box) {
  QLineEdit* edit = EditOf(box);
  if (!edit) return;
  edit->window()->activateWindow();
  // Offscreen windows are not always activated; deliver the focus the way a click would.
  edit->setFocus(Qt::MouseFocusReason);
  if (!edit->hasFocus()) {
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &focusIn);
  }
}

void Type(toolkit::TextBox& box, const std::string& text) {
  QLineEdit* edit = EditOf(box);
  if (!edit) return;
  // With everything selected, the first key typed replaces the old text.
  edit->selectAll();
  // An empty text has no key to type, so Delete removes the selection instead.
  if (text.empty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
    return;
  }
  TypeText(edit, text);
}

void CloseWindow(toolkit::Screen& screen) {
  ASSERT_NE(screen.Widget(), nullptr) << screen.Caption() << " is not open";
  screen.Widget()->close();
}

void ChooseRow(toolkit::DataGrid& grid, int row) {
  QAbstractItemView* view = ViewOf(grid);
  if (!view) return;
  const QModelIndex cell = view->model()->index(row, 1);
  // A row outside the visible part has a rectangle outside the viewport, and the click would miss
  // it; scrolling has to come before visualRect.
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    view->visualRect(cell).center());
}

std::string Shown(const toolkit::TextBox& box) {
  const QLineEdit* edit = EditOf(box);
  // The placeholder keeps a missing widget from passing for an empty box.
  return edit ? edit->text().toStdString() : std::string("<no widget>");
}

bool ShownTicked(const toolkit::CheckBox& box) {
  const auto* check = qobject_cast<QCheckBox*>(box.Widget());
  EXPECT_NE(check, nullptr) << box.Name() << " has no widget";
  return check && check->isChecked();
}

std::string ShownCaption(const toolkit::Screen& screen) {
  return screen.Widget() ? screen.Widget()->windowTitle().toStdString() : "<not open>";
}

std::vector<std::vector<std::string>> GridRows(const toolkit::DataGrid& grid) {
  std::vector<std::vector<std::string>> rows;
  const QAbstractItemView* view = ViewOf(grid);
  if (!view) return rows;
  const QAbstractItemModel* model = view->model();
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < model->columnCount(); ++c) {
      row.push_back(model->data(model->index(r, c), Qt::DisplayRole).toString().toStdString());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> GridHeadings(const toolkit::DataGrid& grid) {
  std::vector<std::string> headings;
  const QAbstractItemView* view = ViewOf(grid);
  if (!view) return headings;
  const QAbstractItemModel* model = view->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    headings.push_back(
        model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  return headings;
}

int GridCurrentRow(const toolkit::DataGrid& grid) {
  const QAbstractItemView* view = ViewOf(grid);
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void WhileModal(const std::function<void()>& open,
                const std::function<void(toolkit::Screen& modal)>& whileOpen) {
  // Starts true so that, when no modal window appears at all, only the first expectation below
  // fails.
  bool screen = true;
  // Has to exist before open() runs, because open() does not return until the modal screen has
  // closed.
  WhenModal whenModal([&](QWidget* widget) {
    toolkit::Screen* modal = ScreenOf(widget);
    screen = modal != nullptr;
    if (modal) whileOpen(*modal);
  });
  open();
  EXPECT_TRUE(whenModal.ran()) << "no modal screen opened";
  EXPECT_TRUE(screen) << "the modal window is not a screen's";
  EXPECT_FALSE(whenModal.timedOut()) << "the modal screen was still open 5 s later";
}

void CloseEverything() {
  // The list screen closes the others; whatever remains is closed one by one.
  for (Form3* list : OpenForms<Form3>()) list->Unload();
  // Asks for the open screens afresh, so those already closed along with the list are not unloaded
  // again.
  for (toolkit::Screen* screen : OpenForms<toolkit::Screen>()) screen->Unload();
  // This screen is reached through an accessor instead of being made per test, so its record text
  // could carry over into the next test.
  Form4Instance().gstrXML.clear();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs and
// closes the leftovers.
void ScreensTest::SetUp() { ASSERT_EQ(toolkit::OpenScreens(), 0) << "a screen was left open"; }

void ScreensTest::TearDown() {
  CloseEverything();
  EXPECT_EQ(toolkit::OpenScreens(), 0);
}

Form3& ScreensTest::OpenList() {
  Form3& list = toolkit::New<Form3>();
  list.Show();
  return list;
}

Form1& ScreensTest::OpenDetail(Form3& list, int row) {
  ChooseRow(list.DataGrid1, row);
  const auto before = OpenForms<Form1>().size();
  Press(list.Command2);
  // Newest alone could return a detail screen opened earlier when the press did nothing; with one
  // open before, the count must now be 2.
  return Require(OpenForms<Form1>().size() == before + 1 ? Newest<Form1>() : nullptr,
                 "a new detail screen");
}

Form4& ScreensTest::OpenLinked(Form3& list, int row) {
  ChooseRow(list.DataGrid1, row);
  Press(list.Command3);
  // Repeated presses lead to the same instance, so the check is whether it is loaded, not whether
  // the count of screens grew.
  return Require(Form4Instance().Loaded() ? &Form4Instance() : nullptr, "the linked detail screen");
}

Form2& ScreensTest::OpenUpdate(DetailScreen& detail) {
  const auto before = OpenForms<Form2>().size();
  Press(detail.Command2);
  return Require(OpenForms<Form2>().size() == before + 1 ? Newest<Form2>() : nullptr,
                 "a new update screen");
}

}  // namespace quillby::test
