// SPDX-License-Identifier: MIT
#include "quillby/screens/Form3.h"
#include "quillby/toolkit/Application.h"

// Quillby starts with the list screen and ends when the last screen has closed.
int main(int argc, char** argv) {
  // The id of the desktop entry, the metainfo and the icon, so desktops match the windows
  // to the entry.
  quillby::toolkit::Application::DesktopFileName("org.corvalen.Quillby");
  quillby::toolkit::Application app(argc, argv);
  quillby::toolkit::Application::WindowIcon(
      {":/icons/org.corvalen.Quillby-16.png", ":/icons/org.corvalen.Quillby-22.png",
       ":/icons/org.corvalen.Quillby-24.png", ":/icons/org.corvalen.Quillby-32.png",
       ":/icons/org.corvalen.Quillby-48.png", ":/icons/org.corvalen.Quillby-64.png",
       ":/icons/org.corvalen.Quillby-128.png", ":/icons/org.corvalen.Quillby-256.png"});
  quillby::toolkit::New<quillby::Form3>().Show();
  return app.Run();
}
