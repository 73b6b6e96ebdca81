// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "quillby/toolkit/SyncHost.h"

class QWidget;

namespace quillby::toolkit {

class Control;

// A screen: one top-level window with a caption, its controls and one hosted SyncControl.
//
// An instance is made without a window. The first Show opens it: the window and the
// controls' widgets are made, hWnd is fixed, SyncControl1 starts receiving broadcasts and
// Form_Load runs (public fields set before Show are seen there). Unload, or the user's
// close, runs Form_Unload and closes it: SyncControl1 stops receiving at once and the
// window goes. A closed instance can be shown again and loads again with a new window.
// An instance that is never shown raises no events.
//
// Every handler (Form_Load, Form_Unload, SyncControl1_Corvalen, the controls' events) runs
// through the toolkit boundary: an error it raises is shown in a message box with its
// number and description, and the program goes on. Not copyable, not movable.
class Screen {
 public:
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The window's caption.
  std::string Caption() const { return m_caption; }
  void Caption(std::string_view text);

  // The window handle: unique among open screens, fixed while open, set before Form_Load;
  // the native window id where it fits in 32 bits. 0 while the screen is not open.
  std::int32_t hWnd() const { return m_hWnd; }

  // Modeless: opens the screen (raising Load) and returns at once; on an open screen it
  // raises no second Load and brings the screen to the front. Does nothing while the
  // screen is closing.
  void Show();
  // modal = 1: opens the screen modally over `owner` and returns only after it closed;
  // meanwhile the other screens take no user input but still receive broadcasts.
  // modal = 0 is the modeless Show. Raises Error 400 when the screen is already open and
  // Error 5 for another value of modal.
  void Show(std::int32_t modal, Screen& owner);
  // Closes the screen: Form_Unload runs (and may broadcast) before Unload returns, then
  // SyncControl1 is unsubscribed and the window goes. Never refused; may be called from
  // inside any handler of the screen, SyncControl1_Corvalen included. Does nothing on a
  // screen that is not open or already closing.
  void Unload();

  // True from the first Show until the close has finished (Form_Unload included).
  bool Loaded() const { return m_state != State::Closed; }

  // Client area in twips, as given at construction.
  std::int32_t ScaleWidth() const { return m_clientWidth; }
  std::int32_t ScaleHeight() const { return m_clientHeight; }

  // Writes a picture of the open window to a PNG file. Raises Error 91 while not open and
  // Error 75 when the file cannot be written.
  void SavePicture(const std::string& path) const;

  // The window while the screen is open, else null (tests drive screens through it).
  QWidget* Widget() const;

  // The hosted sync control. It receives broadcasts while the screen is open; its events
  // reach SyncControl1_Corvalen.
  SyncHost SyncControl1;

 protected:
  // designCaption: the caption until code sets another; client area in twips.
  Screen(std::string designCaption, std::int32_t clientWidthTwips, std::int32_t clientHeightTwips);

  // Handlers; the defaults do nothing.
  virtual void Form_Load() {}
  virtual void Form_Unload() {}
  virtual void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) { (void)event; }
  // Whether SyncControl1_Corvalen would do nothing with a broadcast of this Handle, Msg and
  // Param1, whatever its payload: such a broadcast is answered without it. The default: never.
  // Must not change anything.
  virtual bool IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const {
    (void)Handle;
    (void)Msg;
    (void)Param1;
    return false;
  }
  // The kinds of message SyncControl1_Corvalen may act on, read when the screen opens; a
  // broadcast of another kind is ignored, as IgnoresBroadcast must then say too. The default:
  // every kind.
  virtual SyncHost::MessageKinds TakenMessages() const { return {}; }

  // SyncEvent of SyncControl1 with this screen's hWnd as pHandle.
  bool SyncEvent(std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                 std::string_view Delivery, std::string& Collect);

 private:
  friend class Control;
  friend class Runtime;
  struct Window;
  enum class State { Closed, Loading, Open, Closing };

  void Register(Control* control);
  void Unregister(Control* control);
  // Runs a handler through the toolkit boundary (see the class comment).
  void Raise(const std::function<void()>& handler);
  template <class Handler>
  void RaiseNow(Handler&& handler);
  void Open(Screen* modalOwner);
  void Close();
  void Teardown();
  void BringToFront();
  // Lays the open window out again at the scale its font gives now.
  void Relayout();
  void ApplyTabOrder();
  Control* FirstFocus() const;
  // Deletes the windows this screen has closed, once none of its handlers runs.
  void DropRetired();

  std::string m_caption;
  std::int32_t m_clientWidth;
  std::int32_t m_clientHeight;
  std::vector<Control*> m_controls;
  std::int32_t m_nextTabIndex = 0;
  State m_state = State::Closed;
  std::int32_t m_hWnd = 0;
  bool m_adopted = false;
  // Handlers of this screen running now, plus modal Shows in progress: while non-zero,
  // neither the screen nor a window it dropped is deleted.
  std::int32_t m_busy = 0;
  std::unique_ptr<Window> m_window;
  std::vector<std::unique_ptr<Window>> m_retired;

  template <class T, class... Args>
  friend T& New(Args&&... args);
  static void Adopt(std::unique_ptr<Screen> screen);
};

// Makes a new instance of T (a Screen) without a window and hands it to the toolkit, which
// drops it once it has closed and none of its handlers runs any more. Set its public fields
// and Show it before control returns to the event loop: an instance that is not open by
// then is dropped unshown, with no events.
template <class T, class... Args>
T& New(Args&&... args) {
  static_assert(std::is_base_of_v<Screen, T>, "New makes screens");
  auto screen = std::make_unique<T>(std::forward<Args>(args)...);
  T& result = *screen;
  Screen::Adopt(std::move(screen));
  return result;
}

// Number of open screens (loading, open or closing). When it falls to 0 the program's
// event loop ends.
std::int32_t OpenScreens();

}  // namespace quillby::toolkit
