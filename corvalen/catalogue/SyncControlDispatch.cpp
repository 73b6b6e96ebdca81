// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/SyncControlDispatch.h"

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "corvalen/Error.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"
#include "corvalen/sync/clsRaiser.h"

namespace corvalen {

namespace {

static_assert(std::is_same_v<EventSink::Handler, SinkHandler>,
              "the hub calls an EventSink's handler as its own");

// Attaches a host's sink to a control: the hub fills the event's arguments and calls the
// handler straight, a sink of our own's handler without the member lookup and conversion pass
// of Invoke, any other sink's through InvokeInPlace. It owns the sink, so the hub, which keeps
// the receiver alive while it runs, keeps the sink alive even when the host detaches it or
// destroys the control from inside the event.
class SinkReceiver final : public DirectReceiver {
 public:
  // ownHandler: the handler of `sink` when it is an EventSink, else null.
  SinkReceiver(std::shared_ptr<Dispatch> sink, const SinkHandler* ownHandler)
      : m_sink(std::move(sink)), m_handler(ownHandler) {
    if (m_handler == nullptr) {
      m_invoke = [sink = m_sink.get()](std::int32_t memberId, std::span<Variant> args) {
        sink->InvokeInPlace(memberId, InvokeKind::Method, args);
      };
      m_handler = &m_invoke;
    }
  }

  const SinkHandler& Handler() const noexcept override { return *m_handler; }

  void Settle(SinkArguments& args) const override {
    if (args[kSinkCollect].Type() != Variant::Kind::Text) {
      args[kSinkCollect] = Dispatch::Coerce(args[kSinkCollect], ValueType::Text);
    }
    if (args[kSinkCancel].Type() != Variant::Kind::Bool) {
      args[kSinkCancel] = Dispatch::Coerce(args[kSinkCancel], ValueType::Bool);
    }
  }

 private:
  std::shared_ptr<Dispatch> m_sink;
  const SinkHandler* m_handler;
  SinkHandler m_invoke;  // for a sink not of our own: the call by member id
};

}  // namespace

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
  clsRaiser::ReplaceDirect(m_control, std::make_unique<SinkReceiver>(std::move(sink), ownHandler));
}

void SyncControlDispatch::Unadvise() { m_control.OnCorvalen({}); }

std::optional<bool> SyncControlDispatch::CallAsDeclared(std::int32_t memberId, InvokeKind kind,
                                                        std::span<Variant> args) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  if (memberId != kSyncEventId || !Includes(kind, InvokeKind::Method) || args.size() != 6 ||
      !args[0].HoldsSigned(kMin, kMax) || !args[1].HoldsSigned(kMin, kMax) ||
      !args[2].HoldsSigned(kMin, kMax) || !args[3].HoldsSigned(kMin, kMax) ||
      args[4].Type() != Variant::Kind::Text || args[5].Type() != Variant::Kind::Text) {
    return std::nullopt;
  }
  return Broadcast(args);
}

Variant SyncControlDispatch::InvokeMember(const MemberInfo&, std::span<Variant> args) {
  // _SyncControl has one member, SyncEvent.
  return Broadcast(args);
}

bool SyncControlDispatch::Broadcast(std::span<Variant> args) {
  // The arguments may be the caller's own: only Collect is written, and only once the
  // broadcast has returned, so a broadcast that raises leaves every argument as it came.
  std::string collect(args[5].AsString());
  const bool verdict = m_control.SyncEvent(IntegerArgument(args[0]), IntegerArgument(args[1]),
                                           IntegerArgument(args[2]), IntegerArgument(args[3]),
                                           args[4].AsString(), collect);
  // Only locals from here: the host may have destroyed this object during the broadcast.
  args[5].AssignText(collect);
  return verdict;
}

}  // namespace corvalen
