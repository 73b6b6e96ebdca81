// SPDX-License-Identifier: MIT
#include "quillby/toolkit/SyncHost.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"

namespace quillby::toolkit {

namespace {

constexpr std::string_view kProgId = "Corvalen.SyncControl";
// Room a kept Delivery has from the start, and the most it keeps after a call.
constexpr std::size_t kTextRoom = 256;
constexpr std::size_t kKeptTextCapacity = 64 * 1024;

// The Corvalen event's arguments, in the event interface's order.
enum EventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect, kCancel };

std::int32_t Int32(const corvalen::Variant& value) {
  return static_cast<std::int32_t>(value.AsInteger());
}

// SyncEvent's arguments, kept from one call to the next, one array per nesting depth (a host's
// handler may broadcast): refilling them in place takes no allocation once their texts have
// room.
using Arguments = std::array<corvalen::Variant, 6>;

struct ArgumentStack {
  std::vector<std::unique_ptr<Arguments>> frames;
  std::size_t depth = 0;
};

thread_local ArgumentStack t_arguments;

class KeptArguments {
 public:
  KeptArguments() {
    ArgumentStack& stack = t_arguments;
    if (stack.frames.size() <= stack.depth) [[unlikely]] {
      auto frame = std::make_unique<Arguments>();
      std::string room;
      room.reserve(kTextRoom);
      (*frame)[kDelivery].SwapText(room);
      (*frame)[kCollect] = std::string_view{};
      stack.frames.push_back(std::move(frame));
    }
    m_args = stack.frames[stack.depth].get();
    ++stack.depth;
  }
  KeptArguments(const KeptArguments&) = delete;
  KeptArguments& operator=(const KeptArguments&) = delete;
  ~KeptArguments() {
    --t_arguments.depth;
    // A text grown by an unusually large payload is not kept for every later call.
    if ((*m_args)[kDelivery].AsString().capacity() > kKeptTextCapacity) {
      std::string released;
      (*m_args)[kDelivery].SwapText(released);
    }
  }

  Arguments& Args() const { return *m_args; }

 private:
  Arguments* m_args;
};

}  // namespace

// The control as a host that knows only the published names sees it: created by its
// program identifier, called through its dispatch interface, its event received through a
// sink for the event interface.
struct SyncHost::Control {
  std::unique_ptr<corvalen::Dispatch> dispatch;
};

SyncHost::SyncHost(Handler onCorvalen, Skip skip)
    : m_onCorvalen(std::move(onCorvalen)), m_skip(std::move(skip)) {}

SyncHost::~SyncHost() = default;

void SyncHost::Attach() {
  if (m_control) return;
  auto control = std::make_unique<Control>();
  control->dispatch = corvalen::Catalogue::CreateObject(kProgId);
  const corvalen::ClassInfo* cls = corvalen::Catalogue::FindClass(kProgId);
  control->dispatch->Advise(std::make_shared<corvalen::EventSink>(
      *cls->events, [this](std::int32_t memberId, std::span<corvalen::Variant> args) {
        if (memberId != corvalen::kCorvalenId || !m_onCorvalen) return;
        // Most deliveries in a cascade of closing screens change nothing: they are told apart
        // before any text changes hands.
        const std::int32_t handle = Int32(args[kHandle]);
        const std::int32_t msg = Int32(args[kMsg]);
        const std::int32_t param1 = Int32(args[kParam1]);
        if (m_skip && m_skip(handle, msg, param1)) return;
        // The sink's arguments are its own for this event: Delivery is lent to the event and
        // taken back, and Collect is answered in place, so no text is copied.
        corvalen::CorvalenEvent event{handle,
                                      msg,
                                      param1,
                                      Int32(args[kPram2]),
                                      {},
                                      args[kCollect].TextRef(),
                                      args[kCancel].AsBool()};
        // Moved, not swapped: a swap of a text in its own room with one on the heap is a
        // character copy and a dozen branches.
        std::string& delivery = args[kDelivery].TextRef();
        event.Delivery = std::move(delivery);
        m_onCorvalen(event);
        // The sink outlives this call even when the handler closed the screen; the host
        // object does too (a screen is never deleted while one of its handlers runs).
        delivery = std::move(event.Delivery);
        args[kCancel] = event.Cancel;
      }));
  m_control = std::move(control);
}

void SyncHost::Detach() { m_control.reset(); }

bool SyncHost::Attached() const { return m_control != nullptr; }

bool SyncHost::SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1,
                         std::int32_t Pram2, std::string_view Delivery, std::string& Collect) {
  if (!m_control) {
    throw corvalen::Error(corvalen::ErrNoObject,
                          "オブジェクト変数または With ブロック変数が設定されていません。");
  }
  const KeptArguments kept;
  std::array<corvalen::Variant, 6>& args = kept.Args();
  args[kHandle] = pHandle;
  args[kMsg] = Msg;
  args[kParam1] = Param1;
  args[kPram2] = Pram2;
  args[kDelivery].AssignText(Delivery);
  // Collect is lent to the call and taken back; a call that raises answers nothing, and
  // Invoke then leaves the argument as it was lent.
  args[kCollect].SwapText(Collect);
  struct Return {
    corvalen::Variant& argument;
    std::string& collect;
    ~Return() { argument.SwapText(collect); }
  } giveBack{args[kCollect], Collect};
  // The broadcast may close this host's screen and so destroy the object it runs on:
  // nothing of m_control is touched once Invoke has returned.
  const corvalen::Variant verdict =
      m_control->dispatch->Invoke(corvalen::kSyncEventId, corvalen::InvokeKind::Method, args);
  return verdict.AsBool();
}

}  // namespace quillby::toolkit
