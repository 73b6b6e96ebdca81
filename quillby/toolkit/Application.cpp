// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Application.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quillby/toolkit/Runtime.h"
#include "quillby/toolkit/Screen.h"

namespace quillby::toolkit {

namespace {

// What Qt says while it opens the display. When it cannot, it ends in a fatal message
// (an abort, and a text about reinstalling the application); when it can, its messages go
// on to the handler that was there before.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

const char* g_programName = "quillby";

QByteArray Described(const char* variable) {
  const QByteArray value = qgetenv(variable);
  return QByteArray(variable) + (value.isEmpty() ? QByteArray(" unset") : "=" + value);
}

// The platform plugins Qt tried and did not find, when it found none of those it tried:
// then no display was ever asked for.
QStringList MissingPlugins() {
  static const QRegularExpression notFound(
      QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
  static const QRegularExpression notLoaded(
      QStringLiteral("^Could not load the Qt platform plugin \"([^\"]*)\""));
  QStringList missing;
  for (const HeldMessage& message : HeldMessages()) {
    if (notLoaded.match(message.text).hasMatch()) return {};
    const QRegularExpressionMatch match = notFound.match(message.text);
    if (match.hasMatch()) missing << match.captured(1);
  }
  return missing;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    HeldMessages().push_back(
        {type, context.file, context.function, context.category, context.line, text});
    return;
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QStringList missing = MissingPlugins();
  if (!missing.isEmpty()) {
    // Qt's text ends with the plugins it has, which the user can choose from.
    static const QRegularExpression available(
        QStringLiteral("Available platform plugins are: ([^\n]*[^.\n])"));
    const QRegularExpressionMatch match = available.match(text);
    std::fprintf(stderr,
                 "%s: no Qt platform plugin named \"%s\" is installed (QT_QPA_PLATFORM=%s)%s%s\n",
                 g_programName, qPrintable(missing.join(QStringLiteral("\" or \""))),
                 platform.constData(), match.hasMatch() ? ". Installed: " : "",
                 match.hasMatch() ? qPrintable(match.captured(1)) : "");
  } else {
    std::fprintf(stderr, "%s: cannot open a display (%s, %s%s%s)\n", g_programName,
                 Described("DISPLAY").constData(), Described("WAYLAND_DISPLAY").constData(),
                 platform.isEmpty() ? "" : ", QT_QPA_PLATFORM=", platform.constData());
  }
  std::fflush(stderr);
  // The application is half made: nothing may run its destructors now.
  std::_Exit(1);
}

QString ProgramName(int argc, char** argv) {
  if (argc < 1 || !argv[0] || !*argv[0]) return QStringLiteral("quillby");
  const QString path = QString::fromLocal8Bit(argv[0]);
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

struct Application::Impl {
  std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : m_impl(std::make_unique<Impl>()) {
  QCoreApplication::setApplicationName(QStringLiteral("Quillby"));
  static const QByteArray programName = ProgramName(argc, argv).toLocal8Bit();
  g_programName = programName.constData();

  // With Qt's switches that make warnings fatal, Qt's own message is the one to see.
  const bool hold = !qEnvironmentVariableIsSet("QT_FATAL_WARNINGS") &&
                    !qEnvironmentVariableIsSet("QT_FATAL_CRITICALS");
  const QtMessageHandler previous = hold ? qInstallMessageHandler(HoldMessage) : nullptr;
  m_impl->app = std::make_unique<QApplication>(argc, argv);
  if (hold) qInstallMessageHandler(previous);
  for (const HeldMessage& message : HeldMessages()) {
    const QMessageLogContext context(message.file.constData(), message.line,
                                     message.function.constData(), message.category.constData());
    previous(message.type, context, message.text);
  }
  HeldMessages().clear();

  Runtime::Get().RequireApplication();
}

Application::~Application() = default;

int Application::Run() { return RunMainLoop(); }

void Application::DesktopFileName(std::string_view id) {
  QGuiApplication::setDesktopFileName(
      QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
}

void Application::WindowIcon(const std::vector<std::string>& files) {
  QIcon icon;
  for (const std::string& file : files) icon.addFile(QString::fromStdString(file));
  QApplication::setWindowIcon(icon);
}

void Application::WindowIconFromFolder(std::string_view folder) {
  const QDir dir(QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())));
  // Smallest first, the order the window property lists the sizes in.
  QStringList names = dir.entryList(QDir::Files);
  const auto width = [&dir](const QString& name) {
    return QImageReader(dir.filePath(name)).size().width();
  };
  std::sort(names.begin(), names.end(),
            [&width](const QString& a, const QString& b) { return width(a) < width(b); });
  std::vector<std::string> files;
  for (const QString& name : names) files.push_back(dir.filePath(name).toStdString());
  WindowIcon(files);
}

int RunMainLoop() { return Runtime::Get().RunMainLoop(); }

}  // namespace quillby::toolkit
