#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/sync/SyncControl.h"

namespace corvalen {

struct modRaiser;

// The raiser shared by every control of one thread: it holds the subscribed controls and
// raises its event Corvalen to each of them. Private to the library.
//
// Safety: controls may be created and destroyed at any time, also from inside a handler while
// broadcasts run (nested ones included). A destroyed control leaves a tombstone (nullptr) in
// its slot; slots a running broadcast may still visit are never reused or moved, and the list
// is compacted once no broadcast runs.
class clsRaiser {
 public:
  explicit clsRaiser(modRaiser& hub) noexcept : m_hub(hub) {}
  clsRaiser(const clsRaiser&) = delete;
  clsRaiser& operator=(const clsRaiser&) = delete;

  // The hub state of the thread this raiser belongs to.
  modRaiser& Hub() const noexcept { return m_hub; }

  // Subscribes the control at the end of the list. Raises std::bad_alloc, leaving the list
  // unchanged.
  void Subscribe(SyncControl& listener);
  // Ends the control's subscription at once: no broadcast reaches it any more.
  void Unsubscribe(SyncControl& listener) noexcept;
  // Forgets every control, telling each it is no longer subscribed (the thread is ending).
  void DetachAll() noexcept;

  // Raises the event to every control subscribed when the call began, in list order, and
  // counts each answer in the hub's tallies. Collect is shared by every host. An exception
  // from a handler ends the walk with the raiser consistent and propagates.
  void Corvalen(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                std::string_view Delivery, std::string& Collect);

 private:
  class Walk;
  class Lend;
  struct Buffers {
    std::string payload;  // the raiser's own copy of Delivery
    std::string copy;     // the hosts' copies, refilled for each host
  };

  void Raise(std::size_t slot, SyncControl& listener, CorvalenEvent& e);
  void DropTrailingTombstones() noexcept;
  void Compact() noexcept;

  modRaiser& m_hub;
  std::vector<SyncControl*> m_listeners;  // creation order; nullptr marks a destroyed control
  std::size_t m_dead = 0;                 // tombstones in m_listeners
  std::size_t m_reach = 0;                // slots below this may still be visited by a walk
  std::size_t m_depth = 0;                // running broadcasts, nested ones included
  std::vector<Buffers> m_buffers;         // reused text buffers, one pair per nesting depth
};

}  // namespace corvalen
