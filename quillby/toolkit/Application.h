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

  // Runs the event loop until the last screen has closed; returns the exit code.
  int Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace quillby::toolkit
