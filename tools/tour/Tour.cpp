// SPDX-License-Identifier: MIT
// quillby_tour OUT_DIR: shows the list screen, a detail screen, two update screens, an
// edit, a veto message and a commit reaching the list, and writes a PNG of each step into
// OUT_DIR, printing each path. Needs a display (run it under xvfb-run).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "quillby/screens/Form1.h"
#include "quillby/screens/Form2.h"
#include "quillby/screens/Form3.h"
#include "quillby/screens/Forms.h"
#include "quillby/toolkit/Toolkit.h"

namespace {

using namespace quillby;

QString g_outDir;
int g_shot = 0;

// Lets the window system map and paint what changed.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(150, &loop, &QEventLoop::quit);
  loop.exec();
}

void Written(const QString& path) { std::printf("%s\n", qPrintable(QDir(path).absolutePath())); }

QString NextPath(const char* name) {
  return QDir(g_outDir).filePath(QString::asprintf("%02d-%s.png", ++g_shot, name));
}

// A picture of the desktop around every visible window (Xvfb has no window manager, so the
// windows carry no frames and sit where the tour put them).
void Shot(const char* name) {
  Settle();
  QRect area;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) area |= widget->frameGeometry();
  }
  area.adjust(-12, -12, 12, 12);
  QScreen* screen = QGuiApplication::primaryScreen();
  area &= screen->geometry();
  const QString path = NextPath(name);
  if (screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path, "PNG")) {
    Written(path);
  } else {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
  }
}

void Place(toolkit::Screen& screen, int x, int y) {
  screen.Widget()->move(x, y);
  screen.Widget()->raise();
}

// Side by side, whatever size the desktop font gave the screens.
void PlaceBelow(toolkit::Screen& screen, const toolkit::Screen& above) {
  const QRect frame = above.Widget()->frameGeometry();
  Place(screen, frame.left(), frame.bottom() + 1 + 20);
}
void PlaceRightOf(toolkit::Screen& screen, const toolkit::Screen& left) {
  const QRect frame = left.Widget()->frameGeometry();
  Place(screen, frame.right() + 1 + 20, frame.top());
}

void Click(toolkit::CommandButton& button) {
  qobject_cast<QAbstractButton*>(button.Widget())->click();
}

void Edit(toolkit::TextBox& box, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(box.Widget());
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);
}

template <class T>
T& Newest() {
  return *OpenForms<T>().back();
}

// Message boxes are shown without blocking, photographed and closed.
toolkit::MsgBoxResult PhotographBox(const std::string& prompt, toolkit::MsgBoxStyle style,
                                    const std::string& title) {
  QMessageBox box(
      style == toolkit::MsgBoxStyle::Information ? QMessageBox::Information : QMessageBox::NoIcon,
      QString::fromStdString(title), QString::fromStdString(prompt), QMessageBox::Ok);
  box.show();
  box.move(440, 200);
  Shot("veto-message");
  box.close();
  return toolkit::MsgBoxResult::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillby_tour OUT_DIR\n");
    return 2;
  }
  toolkit::Application app(argc, argv);
  g_outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_outDir);

  Form3& list = toolkit::New<Form3>();
  list.Show();
  Place(list, 20, 20);
  Settle();
  const QString listPath = NextPath("list-screen");
  list.SavePicture(listPath.toStdString());
  Written(listPath);

  Click(list.Command1[1]);  // ">>" to the second card
  Click(list.Command2);     // 詳細画面
  Form1& detail = Newest<Form1>();
  PlaceBelow(detail, list);
  Shot("detail-screen");

  Click(detail.Command2);  // MODELESSの更新画面, twice
  Form2& first = Newest<Form2>();
  PlaceRightOf(first, detail);
  Click(detail.Command2);
  Form2& second = Newest<Form2>();
  PlaceRightOf(second, first);
  Shot("two-update-screens");

  Edit(first.Text1, QStringLiteral("山田太郎"));
  Edit(second.Text3, QStringLiteral("03-1234-5678"));
  Shot("edits-tick-cancel");

  toolkit::SetMsgBoxPresenter(&PhotographBox);
  Click(first.Command1);  // 同期: the second screen's unsaved edit vetoes
  toolkit::SetMsgBoxPresenter({});

  qobject_cast<QAbstractButton*>(second.Check1.Widget())->click();  // clear its mark
  Click(first.Command1);  // 同期 again: the commit reaches the list and every screen
  Shot("commit-reaches-list");

  list.Unload();  // closes every screen
  return 0;
}
