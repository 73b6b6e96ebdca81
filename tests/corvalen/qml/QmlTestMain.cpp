// SPDX-License-Identifier: MIT
// Runs the QML TestCases of this folder offscreen, with the build's QML modules importable.
#include <QObject>
#include <QQmlEngine>
#include <QtGlobal>
#include <QtQuickTest>

class Setup : public QObject {
  Q_OBJECT

 public:
  Setup() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no OpenGL; the test windows need no more than software.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  }

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(CORVALEN_QML_IMPORT_DIR));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(corvalen_qml, Setup)

#include "QmlTestMain.moc"
