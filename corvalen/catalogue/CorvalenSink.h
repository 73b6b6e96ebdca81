// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::CorvalenSink, a host's sink for a SyncControl's events that receives the event
/// Corvalen as a CorvalenEvent.
///
/// @par Threads
/// As EventSink: the handler runs on the thread of the control that raises the event.

#include <span>

#include "corvalen/CorvalenExport.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/TypeInfo.h"
#include "corvalen/sync/MessageKinds.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen {

/// A host's event sink for __SyncControl, the event interface of Corvalen.SyncControl, that
/// hands the event Corvalen to one function as a CorvalenEvent instead of an argument list.
/// Attach it with Dispatch::Advise like any sink; the event then reaches it without being
/// written out as Variant arguments. As for every sink, the event's Delivery is the sink's own
/// copy, Collect and Cancel written in the handler are its answer, and a handler that raises
/// answers nothing (Collect as the sinks before it left it). Called through Invoke with the
/// event's member id and arguments, it does the same on them.
///
/// A sink made with the kinds of message it takes is not called for the others: such a
/// message is answered as by a handler that returns at once (no cancel, Collect as the sinks
/// before it left it), and the hub passes over the sink without reaching the handler. With
/// many hosts that each take a few kinds, that is most deliveries.
class CORVALEN_EXPORT CorvalenSink final : public Dispatch {
 public:
  /// Receives the event; Collect and Cancel written there are the sink's answer.
  using Handler = SyncControl::Handler;

  /// A sink whose handler receives every Corvalen event; an empty handler ignores them.
  explicit CorvalenSink(Handler handler);
  /// A sink whose handler receives only the events whose Msg is of a kind in `taken`.
  CorvalenSink(MessageKinds taken, Handler handler);
  ~CorvalenSink() override;

  /// __SyncControl.
  const InterfaceInfo& Interface() const override;

 protected:
  Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) override;

 private:
  // Hands its events to the handler without an argument list.
  friend class SyncControlDispatch;

  Handler m_handler;
  MessageKinds m_taken;
};

}  // namespace corvalen
