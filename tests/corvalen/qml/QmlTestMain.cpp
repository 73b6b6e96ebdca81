// SPDX-License-Identifier: MIT
// Runs the QML TestCases (tst_*.qml) of this folder; the test passes -import with the build's
// QML folder, and CTest's preset makes them offscreen.
#include <QtQuickTest>

QUICK_TEST_MAIN(corvalen_qml)
