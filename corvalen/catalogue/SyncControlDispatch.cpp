#include "corvalen/catalogue/SyncControlDispatch.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"

namespace corvalen {

namespace {

// The Corvalen event's arguments, in the event interface's order.
enum EventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect, kCancel };

constexpr std::size_t kTextRoom = 64;

// The argument arrays of the events being delivered to sinks on this thread, one per nesting
// depth. They outlive the events, so Collect is copied into room it already has and the
// hub's Delivery buffer is lent, never copied. Shared by the thread's controls, whose
// handlers hold it, so it stays alive for as long as a handler may run.
struct EventFrames {
  std::vector<std::unique_ptr<std::array<Variant, 7>>> frames;
  std::size_t depth = 0;
};

std::shared_ptr<EventFrames> ThisThreadsEventFrames() {
  thread_local const std::shared_ptr<EventFrames> frames = std::make_shared<EventFrames>();
  return frames;
}

class EventFrame {
 public:
  explicit EventFrame(EventFrames& frames) : m_frames(frames) {
    if (frames.frames.size() <= frames.depth) {
      auto args = std::make_unique<std::array<Variant, 7>>();
      // Texts with room of their own change places with the hub's by swapping pointers.
      for (const EventArg text : {kDelivery, kCollect}) {
        std::string room;
        room.reserve(kTextRoom);
        (*args)[text].SwapText(room);
      }
      frames.frames.push_back(std::move(args));
    }
    m_args = frames.frames[frames.depth].get();
    ++frames.depth;
  }
  EventFrame(const EventFrame&) = delete;
  EventFrame& operator=(const EventFrame&) = delete;
  ~EventFrame() { --m_frames.depth; }

  std::array<Variant, 7>& Args() const { return *m_args; }

 private:
  EventFrames& m_frames;
  std::array<Variant, 7>* m_args;
};

// Lends the hub's copy of Delivery to the sink's arguments for one event, also when it raises.
class DeliveryLoan {
 public:
  DeliveryLoan(Variant& argument, std::string& delivery) noexcept
      : m_argument(argument), m_delivery(delivery) {
    m_argument.SwapText(m_delivery);
  }
  DeliveryLoan(const DeliveryLoan&) = delete;
  DeliveryLoan& operator=(const DeliveryLoan&) = delete;
  ~DeliveryLoan() { m_argument.SwapText(m_delivery); }

 private:
  Variant& m_argument;
  std::string& m_delivery;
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
  if (sink->Interface().iid != m_class.events->iid) throw Error(13, "型が一致しません。");
  // The hub keeps a handler alive while it runs, even when the host detaches the sink or
  // destroys this object from inside the event; the handler owns the sink and the frames.
  // A sink of our own gets its events without the member lookup and the conversion pass.
  auto* const own = dynamic_cast<EventSink*>(sink.get());
  m_control.OnCorvalen(
      [sink = std::move(sink), own, frames = ThisThreadsEventFrames()](CorvalenEvent& event) {
        const EventFrame frame(*frames);
        std::array<Variant, 7>& args = frame.Args();
        args[kHandle] = event.Handle;
        args[kMsg] = event.Msg;
        args[kParam1] = event.Param1;
        args[kPram2] = event.Pram2;
        // Collect is copied in and out, into room both sides keep: when the sink raises, the
        // shared text stays as it was.
        args[kCollect].AssignText(event.Collect);
        args[kCancel] = event.Cancel;
        const DeliveryLoan loan(args[kDelivery], event.Delivery);
        if (own != nullptr) {
          if (own->m_handler) own->m_handler(kCorvalenId, args);
          // As Invoke does: the by-reference values back in their declared types.
          if (args[kCollect].Type() != Variant::Kind::Text) {
            args[kCollect] = Coerce(args[kCollect], ValueType::Text);
          }
          if (args[kCancel].Type() != Variant::Kind::Bool) {
            args[kCancel] = Coerce(args[kCancel], ValueType::Bool);
          }
        } else {
          // InvokeInPlace leaves the by-reference values in their declared types.
          sink->InvokeInPlace(kCorvalenId, InvokeKind::Method, args);
        }
        event.Cancel = args[kCancel].AsBool();
        const std::string& answer = args[kCollect].AsString();
        if (answer.empty()) {
          event.Collect.clear();
        } else {
          event.Collect = answer;
        }
      });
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
