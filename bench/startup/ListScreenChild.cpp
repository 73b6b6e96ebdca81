// SPDX-License-Identifier: MIT
// Start-up child: Quillby as its main starts it, up to the list screen shown.
#include <QApplication>

#include "bench/startup/ChildReport.h"
#include "quillby/screens/Form3.h"
#include "quillby/toolkit/Application.h"

int main(int argc, char** argv) {
  quillby::toolkit::Application app(argc, argv);
  quillby::Form3* list = nullptr;
  startup::FirstExpose watch([&] { list->Unload(); });
  QCoreApplication::instance()->installEventFilter(&watch);
  list = &quillby::toolkit::New<quillby::Form3>();
  list->Show();
  return app.Run();
}
