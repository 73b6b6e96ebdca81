// SPDX-License-Identifier: MIT
#include "quillby/screens/Form3.h"
#include "quillby/toolkit/Application.h"

// Quillby starts with the list screen and ends when the last screen has closed.
int main(int argc, char** argv) {
  // The id of the desktop entry, the metainfo and the icon, so desktops match the windows
  // to the entry.
  quillby::toolkit::Application::DesktopFileName(QUILLBY_DESKTOP_ID);
  quillby::toolkit::Application app(argc, argv);
  // Every size the build put into the program's resources.
  quillby::toolkit::Application::WindowIconFromFolder(":/icons");
  quillby::toolkit::New<quillby::Form3>().Show();
  return app.Run();
}
