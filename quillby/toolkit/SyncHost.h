// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "corvalen/catalogue/SyncControlDual.h"
#include "corvalen/sync/MessageKinds.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen {
class Dispatch;
}  // namespace corvalen

namespace quillby::toolkit {

// The kinds of message a host may act on (see corvalen::MessageKinds).
using MessageKinds = corvalen::MessageKinds;

// Hosts one Corvalen sync control for a screen, the way the library's published identity
// says: created by the program identifier "Corvalen.SyncControl", SyncEvent called through
// its dispatch interface (as the typed call of the dual interface _SyncControl), its
// Corvalen event received through a sink for its event interface. The control exists while
// the host is attached (while its screen is open): only then is it counted among the live
// controls and does it receive broadcasts. Not copyable, not movable.
class SyncHost {
 public:
  using Handler = std::function<void(corvalen::CorvalenEvent&)>;
  // Tells from Handle, Msg and Param1 alone that the host's handling would do nothing.
  using Skip = std::function<bool(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1)>;
  using MessageKinds = toolkit::MessageKinds;

  // `onCorvalen` receives every broadcast while attached; Collect and Cancel written there
  // are the host's answer. A broadcast that `skip` (when given) names as one the handler would
  // do nothing with is answered (Cancel false, Collect unchanged) without it.
  explicit SyncHost(Handler onCorvalen, Skip skip = {});
  ~SyncHost();
  SyncHost(const SyncHost&) = delete;
  SyncHost& operator=(const SyncHost&) = delete;

  // Creates the control; it receives broadcasts from now on. Does nothing when attached.
  // A broadcast of a kind not in `taken` is answered (Cancel false, Collect unchanged)
  // without the skip test or the handler, and without reading anything of the host: with
  // many hosts open, that is most deliveries, and each would otherwise wait on memory.
  // Raises the catalogue's error when the class cannot be created.
  void Attach(MessageKinds taken = {});
  // Destroys the control at once, also from inside its own event: no later broadcast, and
  // no broadcast running now that has not yet reached it, reaches the host.
  void Detach();
  bool Attached() const;

  // Broadcasts through the control (see corvalen::SyncControl::SyncEvent). Raises Error 91
  // while detached, and whatever a receiving host's handler lets escape.
  // Inline: the caller's payload view is handed on where it lies, not copied on the way.
  bool SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                 std::string_view Delivery, std::string& Collect) {
    if (m_typed == nullptr) [[unlikely]]
      RaiseDetached();
    // The broadcast may close this host's screen and so destroy the control and this host:
    // the call is the last thing done.
    return m_typed->SyncEvent(pHandle, Msg, Param1, Pram2, Delivery, Collect);
  }

 private:
  [[noreturn]] static void RaiseDetached();

  Handler m_onCorvalen;
  Skip m_skip;
  std::unique_ptr<corvalen::Dispatch> m_control;
  corvalen::SyncControlDual* m_typed = nullptr;  // m_control's _SyncControl, as typed calls
};

}  // namespace quillby::toolkit
