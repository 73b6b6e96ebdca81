// SPDX-License-Identifier: MIT
// The screens at desktop fonts from 8 to 16 points: every label, button, check box, box
// content, grid heading and cell, and the veto box's text fits its rectangle; at the 9-point
// design font every control sits where the design puts it, to the pixel, and at larger fonts
// the layout grows.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <sstream>

#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

// Whether `need` (a text's advance or line height) fits `room` pixels.
void Need(std::ostringstream& out, const QString& what, double need, double room) {
  if (need > room + 1e-6) out << what.toStdString() << " needs " << need << " of " << room << "; ";
}

// A label's rectangle is as tall as its caption's glyphs, so the font's line height does not
// tell whether a glyph is cut: the caption is drawn as the label draws it, but unclipped, and
// every pixel it inks (at least half covered) must lie inside the label's contents.
void LabelFits(std::ostringstream& out, const QLabel& label) {
  constexpr int kMargin = 16;
  const QRect room = label.contentsRect();
  QImage image(room.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(kMargin, kMargin), room.size()),
                     static_cast<int>(label.alignment()) | Qt::TextDontClip, label.text());
  }
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) >= 128) ink |= QRect(x - kMargin, y - kMargin, 1, 1);
    }
  }
  if (ink.isEmpty() || !QRect(QPoint(0, 0), room.size()).contains(ink)) {
    out << "label \"" << label.text().toStdString() << "\" inks " << ink.x() << "," << ink.y()
        << " " << ink.width() << "x" << ink.height() << " in " << room.width() << "x"
        << room.height() << "; ";
  }
}

void LineEditFits(std::ostringstream& out, const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth =
      edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.state |= QStyle::State_Sunken;
  if (edit.isReadOnly()) option.state |= QStyle::State_ReadOnly;
  // Where the box paints and clips its text; the text keeps 2 pixels from either side.
  const QRect room = edit.style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                         .marginsRemoved(edit.textMargins());
  const QFontMetricsF metrics(edit.font(), &edit);
  const QString what = "box \"" + edit.text() + "\"";
  Need(out, what, metrics.horizontalAdvance(edit.text()), room.width() - 4);
  Need(out, what + " line", metrics.height(), room.height());
}

void ButtonFits(std::ostringstream& out, const QAbstractButton& button, QStyle::SubElement part) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  const QRect room = button.style()->subElementRect(part, &option, &button);
  const QFontMetricsF metrics(button.font(), &button);
  const QString what = "button \"" + button.text() + "\"";
  Need(out, what, metrics.horizontalAdvance(button.text()), room.width());
  Need(out, what + " line", metrics.height(), room.height());
}

void GridFits(std::ostringstream& out, const QTableView& view) {
  const QHeaderView& header = *view.horizontalHeader();
  const QFontMetricsF headings(header.font(), &header);
  const int headerMargin = view.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const QFontMetricsF cells(view.font(), &view);
  // An item view's text keeps the focus frame's margin and one pixel from either side.
  const int cellMargin =
      view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  const QAbstractItemModel& model = *view.model();
  Need(out, "headings", headings.height(), header.height());
  for (int c = 0; c < model.columnCount(); ++c) {
    const QString heading = model.headerData(c, Qt::Horizontal).toString();
    Need(out, "heading " + heading, headings.horizontalAdvance(heading) + 2 * headerMargin,
         header.sectionSize(c));
    for (int r = 0; r < model.rowCount(); ++r) {
      const QString cell = model.data(model.index(r, c)).toString();
      Need(out, "cell " + cell, cells.horizontalAdvance(cell) + 2 * cellMargin,
           view.columnWidth(c));
      if (c == 0) Need(out, "row", cells.height(), view.rowHeight(r));
    }
  }
}

// What does not fit in the controls that are children of `window`; "" when all fit.
std::string Clipped(const QWidget& window) {
  std::ostringstream out;
  for (QWidget* widget : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      LabelFits(out, *label);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      LineEditFits(out, *edit);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      ButtonFits(out, *check, QStyle::SE_CheckBoxContents);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      ButtonFits(out, *button, QStyle::SE_PushButtonContents);
    } else if (auto* grid = qobject_cast<QTableView*>(widget)) {
      GridFits(out, *grid);
    }
  }
  return out.str();
}

// A message box's text is laid out by the box itself, lines and all.
std::string ClippedInBox(const QMessageBox& box) {
  std::ostringstream out;
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QRect room = label->contentsRect();
    const QRect need = QFontMetrics(label->font(), label)
                           .boundingRect(room,
                                         static_cast<int>(label->alignment()) |
                                             (label->wordWrap() ? Qt::TextWordWrap : 0),
                                         label->text());
    Need(out, "box text", need.width(), room.width());
    Need(out, "box text lines", need.height(), room.height());
  }
  for (const QPushButton* button : box.findChildren<QPushButton*>()) {
    ButtonFits(out, *button, QStyle::SE_PushButtonContents);
  }
  return out.str();
}

std::vector<const toolkit::Control*> ControlsOf(const DetailScreen& s) {
  return {&s.Text0,    &s.Text1,     &s.Text2,     &s.Text3,     &s.Text4,     &s.Command1,
          &s.Command2, &s.Label1[0], &s.Label1[1], &s.Label1[2], &s.Label1[3], &s.Label1[4]};
}
std::vector<const toolkit::Control*> ControlsOf(const Form2& s) {
  return {&s.Text0,  &s.Text1,     &s.Text2,     &s.Text3,     &s.Text4,     &s.Command1,
          &s.Check1, &s.Label1[0], &s.Label1[1], &s.Label1[2], &s.Label1[3], &s.Label1[4]};
}
std::vector<const toolkit::Control*> ControlsOf(const Form3& s) {
  return {&s.Text0,     &s.Text1,       &s.Text2,       &s.Text3,    &s.Text4,
          &s.DataGrid1, &s.Command1[0], &s.Command1[1], &s.Command2, &s.Command3};
}

// The rectangle the design gives a control, at the logical DPI with no growth.
QRect DesignRect(const toolkit::Control& control) {
  const QWidget* window = control.Widget()->window();
  const double dpiX = window->logicalDpiX(), dpiY = window->logicalDpiY();
  const toolkit::Placement& p = control.Place();
  return QRect(toolkit::TwipsToPixels(p.Left, dpiX), toolkit::TwipsToPixels(p.Top, dpiY),
               toolkit::TwipsToPixels(p.Width, dpiX), toolkit::TwipsToPixels(p.Height, dpiY));
}

class FontTableTest : public ScreensTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    m_desktopFont = QApplication::font();
    QFont font = m_desktopFont;
    font.setPointSizeF(GetParam());
    QApplication::setFont(font);
  }
  void TearDown() override {
    ScreensTest::TearDown();
    QApplication::setFont(m_desktopFont);
  }

  // Every text of the screen fits; at the design font every control has the design's
  // rectangle, at a larger font every control and the client area are larger than that.
  template <class S>
  void ExpectLaidOut(const S& screen) {
    SCOPED_TRACE(screen.Caption() + " at " + std::to_string(GetParam()) + " pt");
    ASSERT_NE(screen.Widget(), nullptr);
    const std::string clipped = Clipped(*screen.Widget());
    EXPECT_TRUE(clipped.empty()) << clipped;
    const QWidget& window = *screen.Widget();
    const QSize designClient(toolkit::TwipsToPixels(screen.ScaleWidth(), window.logicalDpiX()),
                             toolkit::TwipsToPixels(screen.ScaleHeight(), window.logicalDpiY()));
    const bool design = GetParam() <= toolkit::kDesignFontPoints;
    if (design) {
      EXPECT_EQ(window.size(), designClient);
    } else {
      EXPECT_GT(window.width(), designClient.width());
      EXPECT_GT(window.height(), designClient.height());
    }
    for (const toolkit::Control* control : ControlsOf(screen)) {
      const QRect shown = control->Widget()->geometry();
      const QRect designed = DesignRect(*control);
      if (design) {
        EXPECT_EQ(shown, designed) << control->Name();
      } else {
        EXPECT_GT(shown.width(), designed.width()) << control->Name();
        EXPECT_GT(shown.height(), designed.height()) << control->Name();
      }
    }
  }

 private:
  QFont m_desktopFont;
};

TEST_P(FontTableTest, EveryTextFitsItsControlOnEveryScreenAndInTheVetoBox) {
  Form3& list = OpenList();
  ExpectLaidOut(list);
  const double gridPoints = qobject_cast<QTableView*>(list.DataGrid1.Widget())->font().pointSizeF();
  if (GetParam() <= toolkit::kDesignFontPoints) {
    EXPECT_DOUBLE_EQ(gridPoints, 9);
  } else {
    EXPECT_GT(gridPoints, 9);
  }

  Form1& detail = OpenDetail(list, 1);
  ExpectLaidOut(detail);
  Form4& linked = OpenLinked(list, 2);
  ExpectLaidOut(linked);
  Form2& first = OpenUpdate(detail);
  Form2& second = OpenUpdate(detail);
  first.Text1.Text("山田太郎");
  ExpectLaidOut(first);
  WhileModal([&] { Press(linked.Command1); },
             [&](toolkit::Screen& modal) {
               if (auto* update = dynamic_cast<Form2*>(&modal)) ExpectLaidOut(*update);
               modal.Unload();
             });

  // The veto of the first screen's sync by the second, in a real message box.
  Tick(second.Check1);
  const toolkit::MsgBoxPresenter recorder = toolkit::SetMsgBoxPresenter({});
  std::string clippedInBox = "no box";
  {
    WhenModal whenBox([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      clippedInBox = ClippedInBox(*box);
      box->accept();
    });
    Press(first.Command1);
  }
  toolkit::SetMsgBoxPresenter(recorder);
  EXPECT_TRUE(clippedInBox.empty()) << clippedInBox;
}

class FontChangeTest : public ScreensTest {};

TEST_F(FontChangeTest, OpenScreensAreLaidOutAgainWhenTheDesktopFontChanges) {
  const QFont desktop = QApplication::font();
  QFont font = desktop;
  font.setPointSizeF(9);
  QApplication::setFont(font);
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  Form2& update = OpenUpdate(detail);
  const QSize designed = update.Widget()->size();
  const QRect designedButton = detail.Command2.Widget()->geometry();

  // The application delivers a new font to its windows from the event loop.
  font.setPointSizeF(14);
  QApplication::setFont(font);
  ProcessEvents();
  for (const toolkit::Screen* screen :
       std::initializer_list<const toolkit::Screen*>{&list, &detail, &update}) {
    const std::string clipped = Clipped(*screen->Widget());
    EXPECT_TRUE(clipped.empty()) << screen->Caption() << " at 14 pt: " << clipped;
  }
  EXPECT_GT(update.Widget()->width(), designed.width());
  EXPECT_GT(detail.Command2.Widget()->width(), designedButton.width());

  font.setPointSizeF(9);
  QApplication::setFont(font);
  ProcessEvents();
  EXPECT_EQ(update.Widget()->size(), designed);
  EXPECT_EQ(detail.Command2.Widget()->geometry(), designedButton);
  EXPECT_DOUBLE_EQ(qobject_cast<QTableView*>(list.DataGrid1.Widget())->font().pointSizeF(), 9);
  QApplication::setFont(desktop);
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, FontTableTest, ::testing::Values(8.0, 9.0, 11.0, 14.0, 16.0),
                         [](const ::testing::TestParamInfo<double>& font) {
                           return std::to_string(static_cast<int>(font.param)) + "pt";
                         });

}  // namespace
}  // namespace quillby::test
