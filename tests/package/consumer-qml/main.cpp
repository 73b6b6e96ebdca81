// SPDX-License-Identifier: MIT
// A QML program that imports the installed module Corvalen: through the module's library it
// links (CONSUMER_LINKS_QML), or through QML_IMPORT_PATH alone.
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <iostream>
#include <memory>

#ifdef CONSUMER_LINKS_QML
#include <string>

#include "corvalen/qml/SyncControl.h"
#include "corvalen/sync/SyncControl.h"
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import Corvalen 1.2

SyncControl {
    property string seen: syncEvent(1, 2, 3, 4, "seen", "").collect
    onCorvalen: (event) => { event.collect += event.delivery; }
}
)",
                    QUrl(QStringLiteral("file:///consumer/Main.qml")));
  std::unique_ptr<QObject> root(component.create());
  if (!root) {
    std::cout << "error=" << component.errorString().toStdString() << "\n";
    return 1;
  }
  std::cout << "qml=" << root->property("seen").toString().toStdString();
#ifdef CONSUMER_LINKS_QML
  // The QML control shares the broadcast of a plain one.
  const bool isQmlControl = qobject_cast<corvalen::qml::SyncControl*>(root.get()) != nullptr;
  corvalen::SyncControl plain;
  std::string collect;
  const bool verdict = plain.SyncEvent(1, 2, 3, 0, "cpp", collect);
  std::cout << " type=" << isQmlControl << " verdict=" << verdict << " collect=" << collect;
#endif
  std::cout << "\n";
  return 0;
}
