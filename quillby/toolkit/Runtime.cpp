// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "corvalen/Error.h"
#include "quillby/toolkit/Screen.h"
#include "quillby/toolkit/ScreenAccessible.h"

namespace quillby::toolkit {

namespace {

// The grid's font family, in both of its spellings, and the installed face made to match
// its metrics.
constexpr const char* kGothicFamilies[] = {"ＭＳ Ｐゴシック", "MS PGothic"};
constexpr const char* kGothicFace = "IPAPGothic";

void ApplicationGoing() { Runtime::Get().ApplicationGone(); }

// Qt's own texts (a box's context menu, a message box's button) in Japanese like every other
// text of the program, whatever the locale says. Without the translation they stay English.
void LoadQtTranslation(QCoreApplication* app) {
  auto* translator = new QTranslator(app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

Runtime& Runtime::Get() {
  static Runtime* const runtime = new Runtime;
  return *runtime;
}

void Runtime::RequireApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) {
    throw corvalen::Error(corvalen::ErrNoObject,
                          "オブジェクト変数または With ブロック変数が設定されていません。");
  }
  if (m_preparedApp == app) return;
  m_preparedApp = app;
  // The program ends when its last screen closes, which is not the same as its last
  // window: a message box may outlive the screens, and a closed screen's window lingers
  // hidden until no handler needs it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  for (const char* family : kGothicFamilies) {
    QFont::insertSubstitution(QString::fromUtf8(family), QString::fromUtf8(kGothicFace));
  }
  // Every text of the program is Japanese: naming a face with Japanese glyphs first spares
  // the font fallback search at start-up and draws every screen in the grid's face.
  QFont font = QGuiApplication::font();
  font.setFamilies({QString::fromUtf8(kGothicFace), font.family()});
  QGuiApplication::setFont(font);
  LoadQtTranslation(app);
  InstallScreenAccessible();
  qAddPostRoutine(&ApplicationGoing);
}

void Runtime::Add(Screen* screen) { m_screens.push_back(screen); }

void Runtime::Remove(Screen* screen) { std::erase(m_screens, screen); }

void Runtime::Adopt(std::unique_ptr<Screen> screen) {
  m_adopted.push_back(std::move(screen));
  ScheduleCollect();
}

std::int32_t Runtime::AllocateHandle(unsigned long long nativeId) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max());
  if (nativeId > 0 && nativeId <= kMax) {
    const auto handle = static_cast<std::int32_t>(nativeId);
    if (m_handles.insert(handle).second) return handle;
  }
  while (m_handles.contains(m_nextHandle) || m_nextHandle <= 0) {
    m_nextHandle = m_nextHandle == std::numeric_limits<std::int32_t>::max() ? 1 : m_nextHandle + 1;
  }
  m_handles.insert(m_nextHandle);
  return m_nextHandle;
}

void Runtime::ReleaseHandle(std::int32_t handle) { m_handles.erase(handle); }

void Runtime::Opened() { ++m_open; }

void Runtime::Closed() {
  // Only the main loop: exit() with no loop running would leave Qt's quit flag set, and
  // every later modal loop (a modal screen, a message box) would return at once.
  if (--m_open == 0 && m_mainLoopRunning) QCoreApplication::exit(0);
}

int Runtime::RunMainLoop() {
  RequireApplication();
  // With no screen open nothing could ever end the loop.
  if (m_open == 0) return 0;
  m_mainLoopRunning = true;
  const int code = QCoreApplication::exec();
  m_mainLoopRunning = false;
  return code;
}

void Runtime::Vanished() { --m_open; }

void Runtime::ScheduleCollect() {
  QCoreApplication* app = QCoreApplication::instance();
  if (m_collectScheduled || !app) return;
  m_collectScheduled = true;
  QMetaObject::invokeMethod(
      app, [this] { Collect(); }, Qt::QueuedConnection);
}

void Runtime::Collect() {
  m_collectScheduled = false;
  for (Screen* screen : m_screens) screen->DropRetired();
  std::vector<std::unique_ptr<Screen>> drop;
  for (auto it = m_adopted.begin(); it != m_adopted.end();) {
    Screen& screen = **it;
    if (screen.m_state == Screen::State::Closed && screen.m_busy == 0) {
      drop.push_back(std::move(*it));
      it = m_adopted.erase(it);
    } else {
      ++it;
    }
  }
  drop.clear();
}

QWidget* Runtime::HandlerWindow() const {
  if (m_handlers.empty()) return nullptr;
  QWidget* window = m_handlers.back()->Widget();
  // A window not shown yet (Load) or no longer (a closed screen) would leave a box owned
  // by nothing on the screen.
  return window && window->isVisible() ? window : nullptr;
}

void Runtime::ApplicationGone() {
  // Screens that are still open lose their windows without events; screens handed to the
  // toolkit go with the application.
  const std::vector<Screen*> screens = m_screens;
  for (Screen* screen : screens) screen->Teardown();
  std::vector<std::unique_ptr<Screen>> adopted = std::move(m_adopted);
  m_adopted.clear();
  adopted.clear();
  m_handles.clear();
  m_open = 0;
  m_collectScheduled = false;
  m_preparedApp = nullptr;
}

}  // namespace quillby::toolkit
