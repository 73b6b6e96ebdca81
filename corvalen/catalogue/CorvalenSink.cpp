// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/CorvalenSink.h"

#include <string>
#include <utility>

#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/sync/SinkFrame.h"

namespace corvalen {

CorvalenSink::CorvalenSink(Handler handler) : m_handler(std::move(handler)) {}

CorvalenSink::CorvalenSink(MessageKinds taken, Handler handler)
    : m_handler(std::move(handler)), m_taken(taken) {}

CorvalenSink::~CorvalenSink() = default;

const InterfaceInfo& CorvalenSink::Interface() const {
  static const InterfaceInfo& events = *Catalogue::FindClass("Corvalen.SyncControl")->events;
  return events;
}

Variant CorvalenSink::InvokeMember(const MemberInfo&, std::span<Variant> args) {
  // __SyncControl has one member, Corvalen; the arguments are already in their declared
  // types, and they are copies, so the texts change hands without a copy.
  CorvalenEvent event{IntegerArgument(args[kSinkHandle]),
                      IntegerArgument(args[kSinkMsg]),
                      IntegerArgument(args[kSinkParam1]),
                      IntegerArgument(args[kSinkPram2]),
                      {},
                      args[kSinkCollect].TextRef(),
                      args[kSinkCancel].AsBool()};
  args[kSinkDelivery].SwapText(event.Delivery);
  // A kind it does not take: as a handler that returns at once.
  if (m_handler && m_taken.Has(event.Msg)) m_handler(event);
  args[kSinkCancel] = event.Cancel;
  return {};
}

}  // namespace corvalen
