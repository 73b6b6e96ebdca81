// SPDX-License-Identifier: MIT
// A Qt program that knows libcorvalen-widgets only from its installed headers and package
// files, and its Designer plugin only from QT_PLUGIN_PATH.
#include <QApplication>
#include <QWidget>
#include <iostream>
#include <string>

#include "corvalen/widgets/SyncControlWidget.h"
#ifdef CONSUMER_LOADS_PLUGIN
#include <QUiLoader>
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QWidget form;
  auto* control = new corvalen::SyncControlWidget(&form);
  QObject::connect(control, &corvalen::SyncControlWidget::Corvalen,
                   [](corvalen::CorvalenEvent& e) { e.Collect += e.Delivery; });
  form.show();
  std::string collect;
  const bool verdict = control->SyncEvent(1, 2, 3, 0, "seen", collect);
  std::cout << "verdict=" << verdict << " collect=" << collect
            << " visible=" << control->isVisible();
#ifdef CONSUMER_LOADS_PLUGIN
  QUiLoader loader;
  std::cout << " plugin="
            << loader.availableWidgets().contains(QStringLiteral("corvalen::SyncControlWidget"));
#endif
  std::cout << "\n";
  return 0;
}
