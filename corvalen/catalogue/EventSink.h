// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::EventSink, a host's event sink that hands every event to one function.
///
/// @par Threads
/// A sink is called on the thread of the object that raises its events. A sink
/// attached to objects on several threads must make its handler safe for that itself.

#include <cstdint>
#include <functional>
#include <span>

#include "corvalen/CorvalenExport.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/TypeInfo.h"

namespace corvalen {

/// A host's event sink: a Dispatch object for an event interface that hands every event to
/// one function. Attach it with Dispatch::Advise; the object that raises the events keeps the
/// sink alive while an event runs, so the handler may detach it.
class CORVALEN_EXPORT EventSink final : public Dispatch {
 public:
  /// Receives the event's member id and its arguments, converted to their declared types;
  /// assigning a by-reference argument answers the event.
  using Handler = std::function<void(std::int32_t memberId, std::span<Variant> args)>;

  /// A sink for `events` (which must outlive it); an empty handler ignores every event.
  EventSink(const InterfaceInfo& events, Handler handler);
  ~EventSink() override;

  /// The event interface given at construction.
  const InterfaceInfo& Interface() const override;

 protected:
  Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) override;

 private:
  // Delivers its events straight to the handler: it builds their arguments in their declared
  // types, so there is nothing to convert.
  friend class SyncControlDispatch;

  const InterfaceInfo& m_events;
  Handler m_handler;
};

}  // namespace corvalen
