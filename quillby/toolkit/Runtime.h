// SPDX-License-Identifier: MIT
#pragma once

// Toolkit-internal: the bookkeeping shared by all screens of the thread.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QWidget;

namespace quillby::toolkit {

class Screen;

// Hides at once the windows of the screens that closed during the close in progress, which
// otherwise go together when it ends (see Screen::Close). Called before anything that would
// let the user see them meanwhile: a nested event loop, a message box.
void RetireClosedWindows();

// Never destroyed, so that screens with static storage may outlive the application: its
// Qt side is dropped when the QApplication goes (every window deleted, adopted screens
// dropped), and a later Show raises instead of touching a dead application.
class Runtime {
 public:
  static Runtime& Get();

  // Prepares the running QApplication for screens (fonts, quitting, clean-up at its end).
  // Raises Error 91 when there is no QApplication.
  void RequireApplication();

  void Add(Screen* screen);
  void Remove(Screen* screen);
  void Adopt(std::unique_ptr<Screen> screen);

  // A handle for a newly opened window: its native id when that fits in 32 bits and no
  // open screen uses it, else a number of our own that none uses.
  std::int32_t AllocateHandle(unsigned long long nativeId);
  void ReleaseHandle(std::int32_t handle);

  void Opened();
  // Ends the main event loop when no screen is left open and the loop is running.
  void Closed();
  // Open screens without ending the loop (a screen destroyed while open).
  void Vanished();
  std::int32_t OpenCount() const { return m_open; }

  // Runs the application's main event loop until the last screen has closed.
  int RunMainLoop();

  // Deletes, at the next return to the event loop, the windows and adopted screens that
  // no running handler needs any more.
  void ScheduleCollect();

  // The QApplication is going: every window is deleted now, without events.
  void ApplicationGone();

  // The screens whose handlers are running, innermost last: a message box belongs to the
  // innermost one.
  void EnterHandler(Screen* screen) { m_handlers.push_back(screen); }
  void LeaveHandler() { m_handlers.pop_back(); }
  // The window of the innermost screen running a handler while it is shown, else null.
  QWidget* HandlerWindow() const;

 private:
  Runtime() = default;
  void Collect();

  std::vector<Screen*> m_screens;
  std::vector<std::unique_ptr<Screen>> m_adopted;
  std::vector<Screen*> m_handlers;
  std::set<std::int32_t> m_handles;
  std::int32_t m_nextHandle = 0x10000;
  std::int32_t m_open = 0;
  bool m_collectScheduled = false;
  bool m_mainLoopRunning = false;
  const void* m_preparedApp = nullptr;
};

}  // namespace quillby::toolkit
