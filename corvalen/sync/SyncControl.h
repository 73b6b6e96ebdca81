// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::SyncControl, the synchronous broadcast control, and the event its hosts receive.
///
/// @par Threads
/// The hub is per thread. A control, its handler and SyncEvent belong to the thread
/// that created the control, and a broadcast reaches only that thread's controls; controls on
/// different threads run at once without meeting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "corvalen/CorvalenExport.h"

namespace corvalen {

class clsRaiser;
struct Subscription;

/// What one host receives in one broadcast.
struct CorvalenEvent {
  /// @{
  /// The caller's pHandle, Msg, Param1 and Pram2 of SyncEvent, unchanged.
  std::int32_t Handle, Msg, Param1, Pram2;
  /// @}
  std::string Delivery;  ///< this host's own copy
  std::string& Collect;  ///< the caller's text, shared by every host of the broadcast
  bool Cancel = false;   ///< true: this host cancels
};

/// The broadcast control: one per host screen; every live control on the thread receives
/// each broadcast, in the order the controls were created. A control created while a broadcast
/// runs does not receive that broadcast, only the ones that start after it. Use a control only
/// on the thread that created it. Not copyable, not movable.
class CORVALEN_EXPORT SyncControl {
 public:
  /// The host's handler of the event Corvalen: answers through the event (Cancel, Collect).
  using Handler = std::function<void(CorvalenEvent&)>;

  /// Initialize: subscribes to the thread's shared raiser, creating it the first time.
  explicit SyncControl(Handler onCorvalen = {});
  /// Terminate: unsubscribes at once, also from inside a running broadcast; a running call of
  /// this control's handler (a host closing itself) finishes safely.
  ~SyncControl();
  SyncControl(const SyncControl&) = delete;
  SyncControl& operator=(const SyncControl&) = delete;

  /// Replaces the host's handler; an empty handler means the host does not handle the event.
  /// A running call of the old handler finishes on the old one.
  void OnCorvalen(Handler onCorvalen);

  /// Delivers the message to every live control on this thread, this one included, and
  /// returns true only if as many controls answered as were live at the start and none
  /// cancelled. Collect is shared by reference with every host. An exception thrown by a
  /// handler ends the broadcast, leaves the hub consistent and reaches the caller.
  bool SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                 std::string_view Delivery, std::string& Collect);

  /// Resize notification from the host: the size snaps back to 480 x 480 twips.
  void Resize(std::int32_t widthTwips, std::int32_t heightTwips);
  /// Width in twips (always 480 after a resize).
  std::int32_t Width() const;
  /// Height in twips (always 480 after a resize).
  std::int32_t Height() const;

  /// Number of live controls on the calling thread.
  static std::int32_t LiveInstances();

 private:
  friend class clsRaiser;

  clsRaiser* mobjRaiser =
      nullptr;  // the thread's shared raiser; null once the thread's hub is gone
  Subscription* m_subscription = nullptr;  // held by the raiser, with the host's handler
  std::int32_t m_width = 480;
  std::int32_t m_height = 480;
};

}  // namespace corvalen
