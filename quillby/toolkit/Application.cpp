#include "quillby/toolkit/Application.h"

#include <QApplication>

#include "quillby/toolkit/Runtime.h"
#include "quillby/toolkit/Screen.h"

namespace quillby::toolkit {

struct Application::Impl {
  std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : m_impl(std::make_unique<Impl>()) {
  QCoreApplication::setApplicationName(QStringLiteral("Quillby"));
  m_impl->app = std::make_unique<QApplication>(argc, argv);
  Runtime::Get().RequireApplication();
}

Application::~Application() = default;

int Application::Run() { return RunMainLoop(); }

int RunMainLoop() { return Runtime::Get().RunMainLoop(); }

}  // namespace quillby::toolkit
