#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "quillby/source/clsSource.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/Screen.h"

class QWidget;

namespace quillby::toolkit::test {

// One message box as the presenter received it.
struct ShownBox {
  std::string prompt;
  std::int32_t style;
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
  MsgBoxPresenter m_previous;
};

// A screen whose handlers count, record and run hooks set by the test.
class ProbeScreen : public Screen {
 public:
  explicit ProbeScreen(std::string caption = "probe", std::int32_t widthTwips = 4455,
                       std::int32_t heightTwips = 2685);

  std::function<void()> onLoad;
  std::function<void()> onUnload;
  std::function<void(corvalen::CorvalenEvent&)> onCorvalen;

  int loads = 0;
  int unloads = 0;
  std::int32_t hWndAtLoad = 0;
  std::vector<std::int32_t> received;  // Msg of every broadcast this screen received
  // Expires when the screen object is destroyed.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  using Screen::SyncEvent;

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
};

// A host of its own in the hub, outside every screen: records each Msg it receives.
class Listener {
 public:
  Listener();
  std::vector<std::int32_t> received;
  bool Send(std::int32_t Msg, std::string& Collect);
  bool Send(std::int32_t Msg) {
    std::string collect;
    return Send(Msg, collect);
  }

 private:
  corvalen::SyncControl m_control;
};

// Runs the event loop until `done` is true or `timeoutMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Lets queued work (deferred deletions included) run.
void ProcessEvents();

// While it lives, polls for an application-modal widget and runs `action` once on the
// first one it finds. After `timeoutMs` it closes whatever modal widget is up (so no test
// hangs on a modal loop) and records the timeout.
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

// A record source holding an open record set of card rows (id, strName, strAddr, strTel,
// strFax), the first row current, made through the record set's own operations.
struct CardRow {
  std::int32_t id;
  std::string strName, strAddr, strTel, strFax;
};
std::unique_ptr<clsSource> MakeSource(const std::vector<CardRow>& rows);

// User input.
void Click(QWidget* widget);
// Clicks `widget` the way the window system delivers a click: to its window, so that a
// window blocked by a modal one does not pass it on.
void ClickThroughWindow(QWidget* widget);
// Types `text` into the focused `widget` one character at a time (non-Latin-1 included).
void TypeText(QWidget* widget, const std::string& text);

}  // namespace quillby::toolkit::test
