#pragma once

#include <memory>

namespace quillby::toolkit {

// The program's application object: create one in main before the first screen is shown.
// It ends the event loop when the last screen closes; its destruction drops every window
// that is left. Not copyable.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the last screen has closed and returns its exit code; returns
  // 0 at once when no screen is open.
  int Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Application::Run for a program (or a test) that made its QApplication itself.
int RunMainLoop();

}  // namespace quillby::toolkit
