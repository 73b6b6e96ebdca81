// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/sync/SinkFrame.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/sync/modRaiser.h"

namespace corvalen {

// The sinks' frames (see DirectReceiver), one set per nesting depth: the argument frame,
// refilled for each sink, and the room that keeps the caller's Collect while an event sink
// runs. They start on a cache line, so that where the allocator places them does not decide
// how many of the refilled arguments straddle two lines.
struct alignas(64) SinkFrames {
  SinkArguments args;
  std::string saved;
  // Which rooms were used since the walk began: only they can have grown.
  bool argsUsed = false;
  bool savedUsed = false;
  SinkFrames() = default;
  SinkFrames(const SinkFrames&) = delete;
  SinkFrames& operator=(const SinkFrames&) = delete;
};

// One broadcast's message, as every sink receives it.
struct SinkMessage {
  std::int32_t Handle, Msg, Param1, Pram2;
  std::string_view Delivery;
  std::string* Collect;
};

// One control's place in the raiser: its host's handler, kept where no host can free it, so a
// handler may destroy its own control (or replace its own handler) while it runs.
struct Subscription {
  SyncControl::Handler handler;
  std::unique_ptr<DirectReceiver> direct;  // when set, receives in place of `handler`
  const SinkHandler* sink = nullptr;       // direct's handler when it takes arguments, for the walk
  KindMask takes = ~KindMask{0};           // direct's kinds: the others pass it by
  const SyncControl::Handler* eventSink = nullptr;  // direct's event handler otherwise
  std::int32_t sinkMemberId = 0;                    // the member id direct's handler is called with
  SyncControl* control = nullptr;                   // null once the control is gone
  std::size_t slot = 0;                             // index in the raiser's listener list
  // One for its control while it is the control's, one for each call of its handler now
  // running (nested ones included): the last to let go frees it.
  std::uint32_t holds = 0;
  Subscription* nextFree = nullptr;
};

// The raiser shared by every control of one thread: it holds the subscribed controls and
// raises its event Corvalen to each of them. Private to the library.
//
// Safety: controls may be created and destroyed, and handlers replaced, at any time, also from
// inside a handler while broadcasts run (nested ones included). A destroyed control leaves a
// tombstone (nullptr) in its slot; slots a running broadcast may still visit are never reused
// or moved, and the list is compacted once no broadcast runs.
class clsRaiser {
 public:
  explicit clsRaiser(modRaiser& hub) noexcept : m_hub(hub) {}
  clsRaiser(const clsRaiser&) = delete;
  clsRaiser& operator=(const clsRaiser&) = delete;
  ~clsRaiser();

  // The hub state of the thread this raiser belongs to.
  modRaiser& Hub() const noexcept { return m_hub; }

  // Subscribes the control at the end of the list. Raises std::bad_alloc, leaving the raiser
  // unchanged.
  void Subscribe(SyncControl& control, SyncControl::Handler handler);
  // Ends the control's subscription at once: no broadcast reaches it any more.
  void Unsubscribe(SyncControl& control) noexcept;
  // Gives the control's host a new handler; a call of the old one that is running finishes on
  // the old one. Raises std::bad_alloc, leaving the old handler in place.
  void Replace(SyncControl& control, SyncControl::Handler handler);
  // Replace with a receiver of the library's own in place of a handler, called with the
  // member id of its event; a null receiver leaves the control without one. A control without
  // a raiser is left as it is.
  static void ReplaceDirect(SyncControl& control, std::int32_t memberId,
                            std::unique_ptr<DirectReceiver> receiver);
  // Forgets every control, telling each it is no longer subscribed (the thread is ending).
  void DetachAll() noexcept;

  // SyncEvent on `control` (see SyncControl::SyncEvent), inline for the control's method and
  // for its dispatch interface alike: the tallies reset, the snapshot, the walk, the verdict.
  [[gnu::always_inline]] static bool SyncEvent(SyncControl& control, std::int32_t pHandle,
                                               std::int32_t Msg, std::int32_t Param1,
                                               std::int32_t Pram2, const std::string_view& Delivery,
                                               std::string& Collect) {
    clsRaiser* raiser = control.mobjRaiser;
    // Detached when its thread's hub was torn down: not even this control can answer.
    if (raiser == nullptr) return false;
    modRaiser& hub = raiser->Hub();
    hub.glngAccepted = 0;
    hub.glngCancelled = 0;
    const std::int32_t snapshot = hub.glngInstances;
    // A host may destroy the control during the call: nothing below touches it.
    raiser->Corvalen(pHandle, Msg, Param1, Pram2, Delivery, Collect);
    return snapshot == hub.glngCancelled + hub.glngAccepted && hub.glngCancelled <= 0;
  }

  // Raises the event to every control subscribed when the call began, in list order, and
  // counts each answer in the hub's tallies. Collect is shared by every host. An exception
  // from a handler ends the walk with the raiser consistent and propagates. Delivery comes by
  // reference only to spare the caller a copy of the view.
  void Corvalen(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                const std::string_view& Delivery, std::string& Collect);

 private:
  class Walk;
  class Pin;
  struct Buffers {
    std::string payload;                // the raiser's own copy of Delivery
    std::string copy;                   // the hosts' copies, refilled for each host
    std::unique_ptr<SinkFrames> sinks;  // made when the first sink is reached
  };

  void Replace(SyncControl& control, SyncControl::Handler handler, std::int32_t memberId,
               std::unique_ptr<DirectReceiver> direct);
  static inline SinkFrames& SinkFramesOf(Buffers& buffers);
  static void MakeSinkFrames(Buffers& buffers);
  static inline void CallEventSink(const SyncControl::Handler& handler, CorvalenEvent& e,
                                   Buffers& buffers);
  inline std::size_t CallArgumentSinks(std::size_t i, std::size_t end, const SinkMessage& m,
                                       SinkFrames& frames);
  static void CallEventSinkKeeping(const SyncControl::Handler& handler, CorvalenEvent& e,
                                   Buffers& buffers);
  Subscription* Acquire();
  void Free(Subscription& subscription) noexcept;
  void DropTrailingTombstones() noexcept;
  void Compact() noexcept;

  modRaiser& m_hub;
  std::vector<Subscription*> m_listeners;  // creation order; nullptr marks a destroyed control
  std::size_t m_dead = 0;                  // tombstones in m_listeners
  std::size_t m_reach = 0;                 // slots below this may still be visited by a walk
  std::size_t m_depth = 0;                 // running broadcasts, nested ones included
  // Reused text buffers and the sinks' argument array, one set per nesting depth; they never
  // move while a walk uses them.
  std::vector<std::unique_ptr<Buffers>> m_buffers;
  std::vector<std::unique_ptr<Subscription[]>> m_chunks;  // subscriptions never move
  Subscription* m_free = nullptr;
};

}  // namespace corvalen
