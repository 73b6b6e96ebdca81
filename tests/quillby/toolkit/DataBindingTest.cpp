// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "corvalen/Error.h"
#include "quillby/source/Recordset.h"
#include "quillby/source/clsSource.h"
#include "quillby/toolkit/DataGrid.h"
#include "quillby/toolkit/TextBox.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::CardRow;

// Checks that a grid and text boxes bound to one record set stay in step with it. The fixture
// fills a clsSource with three rows and shows a BoundScreen, which binds its controls when it
// loads; tests then move or change the record set, or choose a row in the grid, and read both
// sides back. The comparisons follow without running the event loop, so updates must arrive before
// the changing call returns. Field names, columns and boxes are matched by position.
const char* const kFields[] = {"id", "strName", "strAddr", "strTel", "strFax"};

// A list screen in miniature: a grid and five boxes bound at Load, in that screen's order.
class BoundScreen : public test::ProbeScreen {
 public:
  explicit BoundScreen(clsSource& source) : ProbeScreen("一覧画面", 7515, 3300) {
    // The source is captured by reference and used when the screen loads, not here, so it must
    // still exist at every Show that runs this handler.
    onLoad = [this, &source] {
      // The boxes get their source first and their field second, while the grid gets its fields
      // before its source. Binding has to work in either order.
      for (TextBox* box : boxes) box->DataSource(source);
      for (int i = 0; i < 5; ++i) boxes[i]->DataField(kFields[i]);
      for (int i = 0; i < 5; ++i) DataGrid1.Columns(i).DataField(kFields[i]);
      DataGrid1.Columns(0).Width(525);
      DataGrid1.Font("ＭＳ Ｐゴシック", 9);
      DataGrid1.DataSource(source);
      DataGrid1.Refresh();
    };
  }
  DataGrid DataGrid1{*this, "DataGrid1", {120, 0, 7335, 2175}, 5};
  TextBox Text0{*this, "Text0", {540, 2340, 1215, 270}};
  TextBox Text1{*this, "Text1", {1800, 2340, 1215, 270}};
  TextBox Text2{*this, "Text2", {3060, 2340, 1215, 270}};
  TextBox Text3{*this, "Text3", {4320, 2340, 1215, 270}};
  TextBox Text4{*this, "Text4", {5580, 2340, 1215, 270}};
  // The position in this array pairs a box with its field name and its grid column, so the order
  // must match kFields.
  TextBox* boxes[5] = {&Text0, &Text1, &Text2, &Text3, &Text4};

  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const TextBox* box : boxes) texts.push_back(box->Text());
    return texts;
  }
  QTableView* View() const { return static_cast<QTableView*>(DataGrid1.Widget()); }
  std::vector<std::string> Heading() const {
    std::vector<std::string> texts;
    const QAbstractItemModel* model = View()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
      texts.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    return texts;
  }
  std::vector<std::string> Row(int row) const {
    std::vector<std::string> texts;
    const QAbstractItemModel* model = View()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
      texts.push_back(model->index(row, c).data().toString().toStdString());
    }
    return texts;
  }
  // The row the grid marks as current: the selected row, which the record selector marks.
  int MarkedRow() const {
    // Gives -1 unless exactly one row is selected, and -2 when a row is selected but its row
    // header carries no mark. Selection and mark must therefore agree before a row number is
    // returned.
    const QModelIndexList rows = View()->selectionModel()->selectedRows();
    if (rows.size() != 1) return -1;
    const int row = rows.front().row();
    const QString mark = View()->model()->headerData(row, Qt::Vertical).toString();
    return mark.isEmpty() ? -2 : row;
  }
};

class DataBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    source = test::MakeSource({{0, "test01", "test02", "test03", "test04"},
                               {1, "test11", "test12", "test13", "test14"},
                               {2, "test21", "test22", "test23", "test24"}});
    screen = std::make_unique<BoundScreen>(*source);
    // Show loads the screen, which runs onLoad and binds the controls, so each test starts with
    // the first row current.
    screen->Show();
  }
  void TearDown() override { screen->Unload(); }
  Recordset& rs() { return *source->rs; }
  // The expected texts of a row, built the way the fixture's data is: Card(1) is 1, test11,
  // test12, test13, test14.
  static std::vector<std::string> Card(int row) {
    const std::string n = std::to_string(row);
    return {n, "test" + n + "1", "test" + n + "2", "test" + n + "3", "test" + n + "4"};
  }

  // Declared before the screen so that it is destroyed after it; the screen's controls and its
  // load handler refer to the source.
  std::unique_ptr<clsSource> source;
  std::unique_ptr<BoundScreen> screen;
};

TEST_F(DataBinding, GridShowsHeadingsAllRowsInOrderAndMarksTheCurrentRow) {
  EXPECT_EQ(screen->Heading(),
            (std::vector<std::string>{"id", "strName", "strAddr", "strTel", "strFax"}));
  ASSERT_EQ(screen->View()->model()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(screen->Row(row), Card(row));
  EXPECT_EQ(screen->MarkedRow(), 0);
  EXPECT_EQ(screen->Boxes(), Card(0));
  // Widths are set in twips, 1440 to the inch, and shown in pixels: 525 twips make 35 pixels at 96
  // dots per inch.
  EXPECT_EQ(screen->View()->columnWidth(0), TwipsToPixels(525, screen->View()->logicalDpiX()));
}

TEST_F(DataBinding, BoxesAndGridFollowEveryMoveBeforeTheMovingCallReturns) {
  struct Step {
    const char* what;
    std::function<void(Recordset&)> move;
    int row;  // -1: no current row
  };
  // Each step starts where the one before it stopped, so the order is part of the data.
  // AbsolutePosition counts from 1 and rows from 0, so position 3 is row 2. Moving past the end
  // leaves no current row and five empty boxes, and MovePrevious then returns to the last row.
  const Step steps[] = {
      {"MoveNext", [](Recordset& r) { r.MoveNext(); }, 1},
      {"MoveLast", [](Recordset& r) { r.MoveLast(); }, 2},
      {"MovePrevious", [](Recordset& r) { r.MovePrevious(); }, 1},
      {"AbsolutePosition", [](Recordset& r) { r.AbsolutePosition(3); }, 2},
      {"MoveFirst", [](Recordset& r) { r.MoveFirst(); }, 0},
      {"Find", [](Recordset& r) { r.Find("id=2"); }, 2},
      {"MoveNext past the end", [](Recordset& r) { r.MoveNext(); }, -1},
      {"MovePrevious back", [](Recordset& r) { r.MovePrevious(); }, 2},
  };
  for (const Step& step : steps) {
    step.move(rs());
    // No event processing in between: the boxes must already show the row.
    const std::vector<std::string> expected =
        step.row < 0 ? std::vector<std::string>(5) : Card(step.row);
    EXPECT_EQ(screen->Boxes(), expected) << step.what;
    EXPECT_EQ(screen->MarkedRow(), step.row) << step.what;
  }
}

TEST_F(DataBinding, ChoosingAGridRowMakesItCurrentAndTheBoxesFollow) {
  test::Listener listener;
  QTableView* view = screen->View();
  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // view. Row 2 then becomes position 3, and the Up key leads to position 2, which is row 1.
  const QRect cell = view->visualRect(view->model()->index(2, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(rs().AbsolutePosition(), 3);
  EXPECT_EQ(screen->Boxes(), Card(2));
  EXPECT_EQ(screen->MarkedRow(), 2);
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(rs().AbsolutePosition(), 2);
  EXPECT_EQ(screen->Boxes(), Card(1));
  EXPECT_TRUE(listener.received.empty()) << "choosing a row broadcast something";
}

TEST_F(DataBinding, CellsAreReadOnly) {
  QTableView* view = screen->View();
  QAbstractItemModel* model = view->model();
  const QModelIndex cell = model->index(1, 1);
  EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(model->setData(cell, "edited"));
  const QRect rect = view->visualRect(cell);
  // A double click and F2 are usual ways to open a cell editor in Qt. An open editor would be a
  // QLineEdit among the view's descendants.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  QTest::keyClick(view, Qt::Key_F2);
  EXPECT_TRUE(view->findChildren<QLineEdit*>().isEmpty()) << "an editor opened";
  EXPECT_EQ(screen->Row(1), Card(1));
}

TEST_F(DataBinding, ChangeThroughACloneShowsInGridAndInTheBoxesOfTheCurrentRowAtOnce) {
  // The clone shares the rows but keeps a position of its own: finding id=1 moves the clone alone,
  // and the screen stays on row 0.
  std::shared_ptr<Recordset> clone = rs().Clone();
  clone->Find("id=1");
  clone->Fields().Item("strName").Value("山田");
  EXPECT_EQ(screen->Row(1)[1], "山田");
  EXPECT_EQ(screen->Boxes(), Card(0)) << "another row changed; the boxes stay";
  clone->MoveFirst();
  // The clone now stands on row 0, the row the boxes show, so box and cell both change, and they
  // do so before Update is called.
  clone->Fields().Item("strTel").Value("03-1234");
  EXPECT_EQ(screen->Text3.Text(), "03-1234");
  EXPECT_EQ(screen->Row(0)[3], "03-1234");
  clone->Update();
  clone->Close();
  rs().AbsolutePosition(rs().AbsolutePosition());  // re-read: nothing moves
  EXPECT_EQ(screen->Text3.Text(), "03-1234");
  EXPECT_EQ(screen->MarkedRow(), 0);
}

TEST_F(DataBinding, AppendedRowAndClosedRecordSetAreShown) {
  // Adding a row also makes it current: the mark moves to row 3 and the first box shows the new
  // id.
  rs().AddNew();
  rs().Fields().Item("id").Value(3);
  rs().Fields().Item("strName").Value("test31");
  rs().Update();
  EXPECT_EQ(screen->View()->model()->rowCount(), 4);
  EXPECT_EQ(screen->Row(3)[1], "test31");
  EXPECT_EQ(screen->Boxes()[0], "3");
  EXPECT_EQ(screen->MarkedRow(), 3);
  // Closing the record set empties the bound controls but leaves the screen itself usable.
  rs().Close();
  EXPECT_EQ(screen->View()->model()->rowCount(), 0);
  EXPECT_EQ(screen->Boxes(), std::vector<std::string>(5));
}

TEST_F(DataBinding, GridFontIsTheProportionalGothicDrawnWithIpaPGothic) {
  const QFont font = screen->View()->font();
  EXPECT_EQ(font.family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(font.pointSizeF(), 9.0);
  // QFont keeps the name that was asked for, while QFontInfo tells which font is really used. The
  // test therefore needs IPAPGothic to be available where it runs.
  EXPECT_EQ(QFontInfo(font).family(), "IPAPGothic");
  EXPECT_EQ(QFontInfo(screen->View()->horizontalHeader()->font()).family(), "IPAPGothic");
  EXPECT_EQ(QFontInfo(QFont("MS PGothic")).family(), "IPAPGothic");
}

TEST_F(DataBinding, ReopenedScreenShowsTheRowsAndTheCurrentRowAgain) {
  rs().MoveLast();
  screen->Unload();
  // From the last row this leads to row 1. The boxes have no window now, yet their texts must
  // still follow.
  rs().MovePrevious();  // while closed
  EXPECT_EQ(screen->Boxes(), Card(1));
  // With no load handler the second Show binds nothing, so the rows can appear only if the first
  // binding was kept.
  screen->onLoad = nullptr;  // bound already: the binding outlives the window
  screen->Show();
  EXPECT_EQ(screen->Row(2), Card(2));
  EXPECT_EQ(screen->MarkedRow(), 1);
}

TEST(DataGridColumns, IndexOutsideTheColumnsIsError9) {
  test::ProbeScreen screen;
  DataGrid grid(screen, "DataGrid1", {0, 0, 100, 100}, 5);
  // With five columns the valid indexes are 0 to 4, so these two lie just outside either end.
  for (std::int32_t index : {-1, 5}) {
    try {
      grid.Columns(index);
      ADD_FAILURE() << index;
    } catch (const corvalen::Error& error) {
      EXPECT_EQ(error.Number(), 9);
    }
  }
}

TEST(DataBindingSource, SourceWithoutRecordSetShowsNothing) {
  clsSource empty;
  test::ProbeScreen screen;
  TextBox box(screen, "Text0", {0, 0, 100, 100}, "design");
  DataGrid grid(screen, "DataGrid1", {0, 0, 100, 100}, 1);
  // Binding replaces the design text even when the source has no record set: the box must read
  // empty, not design.
  box.DataSource(empty);
  box.DataField("id");
  grid.Columns(0).DataField("id");
  grid.DataSource(empty);
  screen.Show();
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(static_cast<QTableView*>(grid.Widget())->model()->rowCount(), 0);
  screen.Unload();
}

}  // namespace
}  // namespace quillby::toolkit
