// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillby::toolkit {

// The program's application object: create one in main before the first screen is shown.
// It ends the event loop when the last screen closes; its destruction drops every window
// that is left. Not copyable.
class Application {
 public:
  // Opens the display. When none can be opened it writes one line saying so to stderr and
  // ends the process with exit code 1; the line names the platform plugins when Qt has none
  // of those asked for.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the last screen has closed and returns its exit code; returns
  // 0 at once when no screen is open.
  int Run();

  // The id of the program's desktop entry (its file name without ".desktop"): the app id
  // of its windows on Wayland, and what desktops match its windows to the entry by.
  static void DesktopFileName(std::string_view id);
  // The icon of every window, from image files of several sizes (Qt resource paths too).
  static void WindowIcon(const std::vector<std::string>& files);
  // The icon of every window, from every image file in a folder (a Qt resource folder too).
  static void WindowIconFromFolder(std::string_view folder);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Application::Run for a program (or a test) that made its QApplication itself.
int RunMainLoop();

}  // namespace quillby::toolkit
