// SPDX-License-Identifier: MIT
// Three windows made from .ui files, each with a SyncControlWidget, kept in step by
// broadcasts. Run with --demo to play a short conversation and print what each window shows.
#include <QApplication>
#include <QTextStream>

#include "NoteWindow.h"
#include "ViewerWindow.h"

namespace {

int Demo(NoteWindow& a, NoteWindow& b, ViewerWindow& viewer) {
  QTextStream out(stdout);
  a.Edit(QStringLiteral("A's draft"));
  b.Edit(QStringLiteral("B's version"));
  b.Sync();
  out << b.windowTitle() << ": " << b.Status() << "\n";
  const bool vetoed = a.Note() == QStringLiteral("A's draft") && viewer.Note().isEmpty();

  a.SetUnsaved(false);  // A gives up its draft
  b.Sync();
  out << b.windowTitle() << ": " << b.Status() << "\n";
  out << a.windowTitle() << " shows: " << a.Note() << (a.Unsaved() ? " (unsaved)" : "") << "\n";
  out << b.windowTitle() << " shows: " << b.Note() << (b.Unsaved() ? " (unsaved)" : "") << "\n";
  out << viewer.windowTitle() << " shows: " << viewer.Note() << "\n";
  const bool inStep =
      a.Note() == b.Note() && viewer.Note() == b.Note() && !a.Unsaved() && !b.Unsaved();
  out << (vetoed && inStep ? "in step" : "NOT in step") << "\n";
  return vetoed && inStep ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  NoteWindow a(1, QStringLiteral("Note A"));
  NoteWindow b(2, QStringLiteral("Note B"));
  ViewerWindow viewer;
  a.move(20, 20);
  b.move(400, 20);
  viewer.move(20, 220);
  a.show();
  b.show();
  viewer.show();
  if (app.arguments().contains(QStringLiteral("--demo"))) return Demo(a, b, viewer);
  return app.exec();
}
