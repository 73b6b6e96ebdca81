// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/SyncControlDispatch.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "corvalen/Error.h"
#include "corvalen/catalogue/CorvalenSink.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"
#include "corvalen/catalogue/SyncControlMembers.h"
#include "corvalen/sync/clsRaiser.h"

namespace corvalen {

namespace {

static_assert(std::is_same_v<EventSink::Handler, SinkHandler>,
              "the hub calls an EventSink's handler as its own");

using detail::kCorvalenParams;
using detail::kSyncEventParams;

// Attaches a host's sink to a control. The hub calls every sink one way (see DirectReceiver):
// a sink of our own's handler straight on the hub's frame (a CorvalenSink's on the event
// frame), any other sink through its Invoke on the argument frame. It owns the sink, so the hub,
// which keeps the receiver alive while it runs, keeps the sink alive even when the host detaches it
// or destroys the control from inside the event.
class SinkReceiver final : public DirectReceiver {
 public:
  // ownHandler: the handler of `sink` when it is an EventSink, else null; eventHandler: its
  // handler when it is a CorvalenSink, else null; taken: the kinds that handler takes.
  SinkReceiver(std::shared_ptr<Dispatch> sink, const SinkHandler* ownHandler,
               const SyncControl::Handler* eventHandler, MessageKinds taken)
      : m_sink(std::move(sink)),
        m_handler(ownHandler),
        m_eventHandler(eventHandler),
        m_taken(taken) {
    if (m_handler == nullptr) {
      m_invoke = [sink = m_sink.get()](std::int32_t memberId, std::span<Variant> args) {
        sink->Invoke(memberId, InvokeKind::Method, args);
      };
      m_handler = &m_invoke;
    }
  }

  const SinkHandler& Handler() const noexcept override { return *m_handler; }
  const SyncControl::Handler* EventHandler() const noexcept override { return m_eventHandler; }
  MessageKinds Kinds() const noexcept override { return m_taken; }

  void Settle(SinkArguments& args) const override {
    detail::SettleByRef<kCorvalenParams>(args.data(), Dispatch::Coerce,
                                         std::make_index_sequence<kCorvalenParams.size()>());
  }

 private:
  std::shared_ptr<Dispatch> m_sink;
  const SinkHandler* m_handler;
  const SyncControl::Handler* m_eventHandler;
  MessageKinds m_taken;
  SinkHandler m_invoke;  // for a sink not of our own: the call by member id
};

// Broadcast with a Collect that has text: the hosts answer into a copy, which becomes the
// caller's only when the broadcast returns.
[[gnu::noinline]] bool BroadcastKeeping(SyncControl& control, std::int32_t handle, std::int32_t msg,
                                        std::int32_t param1, std::int32_t pram2,
                                        std::string_view delivery, std::string& given) {
  std::string collect = given;
  const bool verdict = clsRaiser::SyncEvent(control, handle, msg, param1, pram2, delivery, collect);
  given.swap(collect);
  return verdict;
}

}  // namespace

SyncControlDual::~SyncControlDual() = default;

SyncControlDual* SyncControlDual::Of(Dispatch& object) noexcept {
  auto* const control = dynamic_cast<SyncControlDispatch*>(&object);
  return control != nullptr ? &control->Dual() : nullptr;
}

SyncControlDispatch::SyncControlDispatch(const ClassInfo& cls) : m_class(cls) {}

SyncControlDispatch::~SyncControlDispatch() = default;

const InterfaceInfo& SyncControlDispatch::Interface() const { return *m_class.dispatch; }

void SyncControlDispatch::Advise(std::shared_ptr<Dispatch> sink) {
  if (!sink) {
    Unadvise();
    return;
  }
  if (sink->Interface().iid != m_class.events->iid)
    throw Error(ErrTypeMismatch, "型が一致しません。");
  auto* const own = dynamic_cast<EventSink*>(sink.get());
  const SinkHandler* ownHandler = own != nullptr ? &own->m_handler : nullptr;
  auto* const typed = dynamic_cast<CorvalenSink*>(sink.get());
  const SyncControl::Handler* eventHandler = typed != nullptr ? &typed->m_handler : nullptr;
  const MessageKinds taken = typed != nullptr ? typed->m_taken : MessageKinds{};
  clsRaiser::ReplaceDirect(
      m_control, kCorvalenId,
      std::make_unique<SinkReceiver>(std::move(sink), ownHandler, eventHandler, taken));
}

void SyncControlDispatch::Unadvise() { m_control.OnCorvalen({}); }

// SyncEvent on its values. Only Collect is written, and a broadcast that raises leaves it as
// it came. The usual Collect is empty: the hosts then answer into the caller's own text,
// emptied again if the broadcast raises. Any other is copied first, and the copy is answered
// into.
[[gnu::always_inline]] inline bool SyncControlDispatch::Broadcast(
    SyncControl& control, std::int32_t handle, std::int32_t msg, std::int32_t param1,
    std::int32_t pram2, const std::string_view& delivery, std::string& collect) {
  if (!collect.empty()) [[unlikely]]
    return BroadcastKeeping(control, handle, msg, param1, pram2, delivery, collect);
  // Only locals and the caller's arguments from here: the host may have destroyed this object
  // during the broadcast.
  try {
    return clsRaiser::SyncEvent(control, handle, msg, param1, pram2, delivery, collect);
  } catch (...) {
    collect.clear();
    throw;
  }
}

// SyncEvent on arguments of their declared types. The arguments may be the caller's own:
// only Collect is written, and a broadcast that raises leaves every argument as it came.
[[gnu::always_inline]] inline bool SyncControlDispatch::Broadcast(std::span<Variant> args) {
  // Everything is read before the broadcast, so that the reads take the kinds just checked.
  return Broadcast(m_control, IntegerArgument(args[kSinkHandle]), IntegerArgument(args[kSinkMsg]),
                   IntegerArgument(args[kSinkParam1]), IntegerArgument(args[kSinkPram2]),
                   args[kSinkDelivery].AsString(), args[kSinkCollect].TextRef());
}

bool SyncControlDispatch::TypedCalls::SyncEvent(std::int32_t pHandle, std::int32_t Msg,
                                                std::int32_t Param1, std::int32_t Pram2,
                                                std::string_view Delivery, std::string& Collect) {
  return Broadcast(m_control, pHandle, Msg, Param1, Pram2, Delivery, Collect);
}

[[gnu::always_inline]] inline bool SyncControlDispatch::IsSyncEventAsDeclared(
    std::int32_t memberId, InvokeKind kind, std::span<const Variant> args) noexcept {
  return memberId == kSyncEventId && Includes(kind, InvokeKind::Method) &&
         args.size() == kSyncEventParams.size() &&
         detail::AllAsDeclared<kSyncEventParams>(
             args.data(), std::make_index_sequence<kSyncEventParams.size()>());
}

Variant SyncControlDispatch::InvokeDirect(std::int32_t memberId, InvokeKind kind,
                                          std::span<Variant> args) {
  if (!IsSyncEventAsDeclared(memberId, kind, args)) [[unlikely]]
    return Dispatch::InvokeDirect(memberId, kind, args);
  return Broadcast(args);
}

Variant SyncControlDispatch::InvokeMember(const MemberInfo&, std::span<Variant> args) {
  // _SyncControl has one member, SyncEvent.
  return Broadcast(args);
}

}  // namespace corvalen
