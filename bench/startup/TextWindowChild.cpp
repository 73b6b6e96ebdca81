// SPDX-License-Identifier: MIT
// Start-up child: the bare window with one line of Japanese text, which is what any window
// with text pays for the font set-up (fontconfig, FreeType, a face with Japanese glyphs).
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "bench/startup/ChildReport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  startup::FirstExpose watch([] { QCoreApplication::quit(); });
  app.installEventFilter(&watch);
  QWidget window;
  window.setWindowTitle(QStringLiteral("text"));
  window.resize(501, 220);
  QLabel label(QStringLiteral("一覧画面 test01"), &window);
  label.move(20, 20);
  window.show();
  return app.exec();
}
