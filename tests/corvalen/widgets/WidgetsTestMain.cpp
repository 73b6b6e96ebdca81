// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include "tests/support/RuntimeFolder.h"

// A GoogleTest main for the widget tests: offscreen unless QT_QPA_PLATFORM says otherwise,
// with the QApplication made before any test runs.
int main(int argc, char** argv) {
  const corvalen::testing::RuntimeFolder runtime;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
