// SPDX-License-Identifier: MIT
// Start-up child: a bare Qt window of the list screen's size, linked with Qt Widgets only.
#include <QApplication>
#include <QWidget>

#include "bench/startup/ChildReport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  startup::FirstExpose watch([] { QCoreApplication::quit(); });
  app.installEventFilter(&watch);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(501, 220);  // the list screen's client area at 96 dpi
  window.show();
  return app.exec();
}
