// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "quillby/toolkit/Application.h"
#include "tests/quillby/support/QtTestSupport.h"
#include "tests/support/RuntimeFolder.h"

namespace {

// The offscreen platform cannot raise windows and says so every time a window is raised;
// nothing else is dropped.
QtMessageHandler g_standard = nullptr;

void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support raise()")) return;
  if (g_standard) {
    g_standard(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const corvalen::testing::RuntimeFolder runtime;
  g_standard = qInstallMessageHandler(QuietRaise);
  // Widgets need an application object; without a display it runs offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  quillby::toolkit::Application app(argc, argv);
  quillby::test::SetApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
