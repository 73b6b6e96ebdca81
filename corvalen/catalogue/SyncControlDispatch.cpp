// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/SyncControlDispatch.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"
#include "corvalen/sync/clsRaiser.h"

namespace corvalen {

namespace {

// The Corvalen event's arguments, in the event interface's order.
enum EventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect, kCancel };

constexpr std::size_t kTextRoom = 64;
constexpr std::size_t kKeptTextRoom = 64 * 1024;

// The argument arrays of the events being delivered to sinks on this thread, one per nesting
// depth of the hub. They outlive the events, so Delivery and Collect are copied into room
// they already have. Shared by the thread's controls, whose receivers hold it, so it stays
// alive for as long as a receiver may run.
struct EventFrames {
  std::vector<std::unique_ptr<std::array<Variant, 7>>> frames;

  std::array<Variant, 7>& At(std::size_t depth) {
    if (frames.size() <= depth) [[unlikely]]
      Grow(depth);
    return *frames[depth];
  }
  [[gnu::noinline]] void Grow(std::size_t depth) {
    while (frames.size() <= depth) {
      auto args = std::make_unique<std::array<Variant, 7>>();
      // Texts with room of their own from the start: most payloads fit without a reallocation.
      for (const EventArg text : {kDelivery, kCollect}) {
        std::string room;
        room.reserve(kTextRoom);
        (*args)[text].SwapText(room);
      }
      frames.push_back(std::move(args));
    }
  }
};

std::shared_ptr<EventFrames> ThisThreadsEventFrames() {
  thread_local const std::shared_ptr<EventFrames> frames = std::make_shared<EventFrames>();
  return frames;
}

// Delivers each event to one sink, filling the frame of its depth straight from the hub's
// own Delivery.
class SinkReceiver final : public DirectReceiver {
 public:
  // ownHandler: the handler of `sink` when it is an EventSink, else null.
  SinkReceiver(std::shared_ptr<Dispatch> sink, const EventSink::Handler* ownHandler)
      : m_sink(std::move(sink)), m_ownHandler(ownHandler), m_frames(ThisThreadsEventFrames()) {}

  bool Receive(const Broadcast& broadcast, std::string& collect) override {
    // One broadcast reaches its sinks one after another, so the sinks of one depth share a frame;
    // the first sink finds it for the others, sparing each the chain of lookups.
    if (broadcast.sharedOwner != m_frames.get()) [[unlikely]]
      FindFrame(broadcast);
    std::array<Variant, 7>& args = *static_cast<std::array<Variant, 7>*>(broadcast.shared);
    // Every argument is set afresh: a sink may have assigned any of them last time.
    args[kHandle] = broadcast.Handle;
    args[kMsg] = broadcast.Msg;
    args[kParam1] = broadcast.Param1;
    args[kPram2] = broadcast.Pram2;
    args[kDelivery].AssignText(broadcast.Delivery);
    // Collect is copied in and out, into room both sides keep: when the sink raises, the
    // shared text stays as it was.
    args[kCollect].AssignText(collect);
    args[kCancel] = false;
    if (m_ownHandler != nullptr) {
      if (*m_ownHandler) (*m_ownHandler)(kCorvalenId, args);
      // As Invoke does: the by-reference values back in their declared types.
      if (args[kCollect].Type() != Variant::Kind::Text) {
        args[kCollect] = Dispatch::Coerce(args[kCollect], ValueType::Text);
      }
      if (args[kCancel].Type() != Variant::Kind::Bool) {
        args[kCancel] = Dispatch::Coerce(args[kCancel], ValueType::Bool);
      }
    } else {
      // InvokeInPlace leaves the by-reference values in their declared types.
      m_sink->InvokeInPlace(kCorvalenId, InvokeKind::Method, args);
    }
    // A frame grown by an unusually large payload is not kept for every later event.
    if (broadcast.Delivery.size() > kKeptTextRoom) {
      std::string released;
      args[kDelivery].SwapText(released);
    }
    const std::string& answer = args[kCollect].AsString();
    if (answer.empty()) {
      collect.clear();
    } else {
      collect = answer;
    }
    return args[kCancel].AsBool();
  }

 private:
  [[gnu::noinline]] void FindFrame(const Broadcast& broadcast) const {
    broadcast.shared = &m_frames->At(broadcast.depth);
    broadcast.sharedOwner = m_frames.get();
  }

  // The hub keeps a receiver alive while it runs, even when the host detaches the sink or
  // destroys the control from inside the event, so it owns the sink and the frames.
  std::shared_ptr<Dispatch> m_sink;
  // A sink of our own gets its events without the member lookup and the conversion pass.
  const EventSink::Handler* m_ownHandler;
  std::shared_ptr<EventFrames> m_frames;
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
  const EventSink::Handler* ownHandler = own != nullptr ? &own->m_handler : nullptr;
  clsRaiser::ReplaceDirect(m_control, std::make_unique<SinkReceiver>(std::move(sink), ownHandler));
}

void SyncControlDispatch::Unadvise() { m_control.OnCorvalen({}); }

Variant SyncControlDispatch::InvokeMember(const MemberInfo&, std::span<Variant> args) {
  // _SyncControl has one member, SyncEvent. Its arguments are the caller's converted copies:
  // Collect is taken out of its argument for the broadcast and put back after it.
  std::string collect;
  args[5].SwapText(collect);
  const bool verdict = m_control.SyncEvent(static_cast<std::int32_t>(args[0].AsInteger()),
                                           static_cast<std::int32_t>(args[1].AsInteger()),
                                           static_cast<std::int32_t>(args[2].AsInteger()),
                                           static_cast<std::int32_t>(args[3].AsInteger()),
                                           args[4].AsString(), collect);
  // Only locals from here: the host may have destroyed this object during the broadcast.
  args[5].SwapText(collect);
  return verdict;
}

}  // namespace corvalen
