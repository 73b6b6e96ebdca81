// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "quillby/toolkit/Application.h"
#include "quillby/toolkit/CheckBox.h"
#include "quillby/toolkit/Label.h"
#include "quillby/toolkit/MsgBox.h"

class QWidget;

namespace quillby::test {

// The test program's application object (made by the test main).
void SetApplication(toolkit::Application& app);
toolkit::Application& App();

// One message box as the presenter received it; the recorder answered it with OK at once.
struct ShownBox {
  std::string prompt;
  toolkit::MsgBoxStyle style;
  std::string title;
};

// Answers every message box with OK at once while it lives, and keeps what they said.
class MsgBoxRecorder {
 public:
  MsgBoxRecorder();
  ~MsgBoxRecorder();
  MsgBoxRecorder(const MsgBoxRecorder&) = delete;
  MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

  std::vector<ShownBox> boxes;

 private:
  toolkit::MsgBoxPresenter m_previous;
};

// One broadcast as a host saw it.
struct Message {
  std::int32_t Handle, Msg, Param1, Pram2;
  std::string Delivery;
};

// A host of its own in the hub, outside every screen: sees every broadcast and may answer
// (e.g. cancel).
class Probe {
 public:
  Probe();
  std::vector<Message> messages;
  std::vector<std::int32_t> received;  // the Msg of every message, in order
  // Called for every message after it was recorded; may set Cancel and Collect.
  std::function<void(corvalen::CorvalenEvent&)> answer;

  // Broadcasts as a host with the handle `Handle` would; returns the verdict.
  bool Send(std::int32_t Msg, std::int32_t Param1, const std::string& Delivery,
            std::string& Collect, std::int32_t Handle = kHandle);
  bool Send(std::int32_t Msg, std::int32_t Param1, const std::string& Delivery);
  // A message with no parameters and no payload.
  bool Send(std::int32_t Msg, std::string& Collect);
  bool Send(std::int32_t Msg);
  // The messages seen of one kind.
  std::vector<Message> Of(std::int32_t Msg) const;

  // A handle no screen has (screens' handles are native window ids or from 0x10000 up).
  static constexpr std::int32_t kHandle = -7;

 private:
  corvalen::SyncControl m_control;
};

// Runs the event loop until `done` is true or `timeoutMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Lets queued work (deferred deletions included) run.
void ProcessEvents();

// While it lives, polls the event loop for an application-modal widget and runs `action`
// once on the first one it finds. Whatever modal widget is still up `timeoutMs` after the
// action is closed (so no test hangs on a modal loop), and the timeout is recorded.
class WhenModal {
 public:
  explicit WhenModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);
  ~WhenModal();
  WhenModal(const WhenModal&) = delete;
  WhenModal& operator=(const WhenModal&) = delete;
  bool ran() const;
  bool timedOut() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// A click in the middle of `widget`, delivered to the widget itself.
void Click(QWidget* widget);
// Clicks `widget` the way the window system delivers a click: to its window, so that a
// window blocked by a modal one does not pass it on.
void ClickThroughWindow(QWidget* widget);
// Types `text` into `widget` one key at a time, text outside Latin-1 included.
void TypeText(QWidget* widget, const std::string& text);

}  // namespace quillby::test

// A failed comparison of the toolkit's constants prints their numbers.
namespace quillby::toolkit {
void PrintTo(MsgBoxStyle style, std::ostream* out);
void PrintTo(MsgBoxResult result, std::ostream* out);
void PrintTo(CheckState state, std::ostream* out);
void PrintTo(Alignment alignment, std::ostream* out);
}  // namespace quillby::toolkit
