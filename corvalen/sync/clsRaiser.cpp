// SPDX-License-Identifier: MIT
#include "corvalen/sync/clsRaiser.h"

#include <array>
#include <cstdint>
#include <utility>

#include "corvalen/sync/modRaiser.h"

namespace corvalen {

namespace {

constexpr std::size_t kChunkSize = 256;

// A buffer grown by an unusually large payload is not kept for every later broadcast.
constexpr std::size_t kKeptBufferCapacity = 64 * 1024;

// Room the refilled texts have from the start: most payloads fit without a reallocation.
constexpr std::size_t kTextRoom = 256;
constexpr std::uintptr_t kCacheLine = 64;
constexpr std::uintptr_t kPage = 4096;

// A text room that starts on a cache line and lies within one page. Every host's copy is
// refilled with vector stores, and a store that splits a line, or worse a page, costs a
// multiple of one that does not; where the allocator happens to place a room would otherwise
// decide the cost of every delivery. It promises no alignment, so a few rooms are tried.
std::string AlignedRoom() {
  std::array<std::string, 16> tried;
  for (std::string& room : tried) {
    room.reserve(kTextRoom);
    const auto at = reinterpret_cast<std::uintptr_t>(room.data());
    if (at % kCacheLine == 0 && at % kPage + room.capacity() < kPage) return std::move(room);
  }
  return std::move(tried.back());
}

// Refills a host's copy of Delivery. The usual refill, a text as long as the one there, is only
// the copy (a move: a nested broadcast may pass a view of an outer copy).
[[gnu::always_inline]] inline void Refill(std::string& copy, std::string_view text) {
  if (copy.size() == text.size()) [[likely]] {
    if (!text.empty()) std::char_traits<char>::move(copy.data(), text.data(), text.size());
    return;
  }
  copy.assign(text);
}

// The walk's event as the next handler or event sink is given it: each value set afresh, as
// the last one may have changed any, and Collect left as the hosts before it answered.
[[gnu::always_inline]] inline void RefillEvent(CorvalenEvent& e, const SinkMessage& m) {
  e.Handle = m.Handle;
  e.Msg = m.Msg;
  e.Param1 = m.Param1;
  e.Pram2 = m.Pram2;
  Refill(e.Delivery, m.Delivery);
  e.Cancel = false;
}

// A sink's answer becomes the caller's Collect; an empty one empties it. The usual Collect is
// empty before the sink and after it: one test.
[[gnu::always_inline]] inline void TakeAnswer(std::string& Collect, const std::string& answer) {
  if ((Collect.size() | answer.size()) == 0) return;
  if (!answer.empty()) {
    Collect = answer;
  } else if (!Collect.empty()) {
    Collect.clear();
  }
}

// One sink's event, in the frame every sink of this depth shares (see DirectReceiver): each
// argument but Collect is set afresh, as the last sink may have assigned any of them. Collect
// in the frame is the caller's already (see CallArgumentSinks), and is taken back only once
// the sink has returned.
[[gnu::always_inline]] inline bool ReceiveInSink(const Subscription& subscription,
                                                 SinkFrames& frames, const SinkMessage& m) {
  SinkArguments& args = frames.args;
  std::string& Collect = *m.Collect;
  args[kSinkHandle] = m.Handle;
  args[kSinkMsg] = m.Msg;
  args[kSinkParam1] = m.Param1;
  args[kSinkPram2] = m.Pram2;
  args[kSinkDelivery].AssignText(m.Delivery);
  args[kSinkCancel] = false;
  const SinkHandler& handler = *subscription.sink;
  if (handler) handler(subscription.sinkMemberId, args);
  static_assert(kSinkKinds[kSinkCollect] == Variant::Kind::Text &&
                    kSinkKinds[kSinkCancel] == Variant::Kind::Bool,
                "the answers are tested in the kinds the frame declares");
  if (!args[kSinkCollect].IsText() || !args[kSinkCancel].IsBool()) [[unlikely]] {
    subscription.direct->Settle(args);
  }
  TakeAnswer(Collect, args[kSinkCollect].AsString());
  return args[kSinkCancel].AsBool();
}

void SetSink(Subscription& subscription, std::int32_t memberId) noexcept {
  const DirectReceiver* direct = subscription.direct.get();
  subscription.eventSink = direct != nullptr ? direct->EventHandler() : nullptr;
  subscription.sink =
      direct != nullptr && subscription.eventSink == nullptr ? &direct->Handler() : nullptr;
  subscription.sinkMemberId = memberId;
  subscription.takes = direct != nullptr ? MaskOf(direct->Kinds()) : ~KindMask{0};
}

// A sink's text grown by an unusually large payload or answer is not kept either.
void ReleaseLargeText(std::string& text) noexcept {
  if (text.capacity() > kKeptBufferCapacity) std::string().swap(text);
}

[[gnu::noinline, gnu::cold]] void ReleaseText(Variant& text) noexcept {
  std::string released;
  text.SwapText(released);
}

// Inline: the test is what every walk that reached an argument sink pays.
[[gnu::always_inline]] inline void ReleaseLargeText(Variant& text) noexcept {
  if (text.IsText() && text.AsString().capacity() > kKeptBufferCapacity) [[unlikely]]
    ReleaseText(text);
}

// The hosts' copy goes back to the room it was lent from, which the lending move left empty:
// a move into an empty string takes the pointer, where swap() also copies the empty side's
// short-string bytes (a call of memcpy).
void KeepBuffer(std::string& spare, std::string& used) noexcept {
  if (used.capacity() <= kKeptBufferCapacity) spare = std::move(used);
}

}  // namespace

// One running broadcast: its depth, how far it may reach, and the buffer it borrowed for the
// hosts' copies.
class clsRaiser::Walk {
 public:
  Walk(clsRaiser& raiser, Buffers& buffers, std::string& copy) noexcept
      : m_raiser(raiser), m_buffers(buffers), m_copy(copy), m_outerReach(raiser.m_reach) {
    ++m_raiser.m_depth;
    m_raiser.m_reach = m_raiser.m_listeners.size();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  [[gnu::always_inline]] ~Walk() {
    clsRaiser& r = m_raiser;
    --r.m_depth;
    r.m_reach = m_outerReach;
    KeepBuffer(m_buffers.copy, m_copy);
    ReleaseLargeText(m_buffers.payload);
    if (m_buffers.sinks) {
      SinkFrames& sinks = *m_buffers.sinks;
      if (sinks.argsUsed) {
        sinks.argsUsed = false;
        ReleaseLargeText(sinks.args[kSinkDelivery]);
        ReleaseLargeText(sinks.args[kSinkCollect]);
      }
      if (sinks.savedUsed) {
        sinks.savedUsed = false;
        ReleaseLargeText(sinks.saved);
      }
    }
    if (r.m_depth == 0 && r.m_dead != 0) {
      r.Compact();
    } else {
      r.DropTrailingTombstones();
    }
  }

 private:
  clsRaiser& m_raiser;
  Buffers& m_buffers;
  std::string& m_copy;
  std::size_t m_outerReach;
};

// Keeps a subscription, and so its handler, alive for one call of that handler.
class clsRaiser::Pin {
 public:
  Pin(clsRaiser& raiser, Subscription& subscription) noexcept
      : m_raiser(raiser), m_subscription(subscription) {
    ++subscription.holds;
  }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  ~Pin() {
    if (--m_subscription.holds == 0) [[unlikely]]
      m_raiser.Free(m_subscription);
  }

 private:
  clsRaiser& m_raiser;
  Subscription& m_subscription;
};

clsRaiser::~clsRaiser() = default;

Subscription* clsRaiser::Acquire() {
  if (m_free == nullptr) {
    m_chunks.push_back(std::make_unique<Subscription[]>(kChunkSize));
    Subscription* chunk = m_chunks.back().get();
    for (std::size_t i = kChunkSize; i-- > 0;) {
      chunk[i].nextFree = m_free;
      m_free = &chunk[i];
    }
  }
  Subscription* subscription = m_free;
  m_free = subscription->nextFree;
  subscription->nextFree = nullptr;
  return subscription;
}

void clsRaiser::Free(Subscription& subscription) noexcept {
  SyncControl::Handler dying = std::exchange(subscription.handler, nullptr);
  const std::unique_ptr<DirectReceiver> dyingDirect = std::move(subscription.direct);
  subscription.sink = nullptr;
  subscription.eventSink = nullptr;
  subscription.control = nullptr;
  subscription.nextFree = m_free;
  m_free = &subscription;
  // The handler goes last, with the raiser consistent: its captures may create or destroy
  // controls.
}

void clsRaiser::Subscribe(SyncControl& control, SyncControl::Handler handler) {
  Subscription* subscription = Acquire();
  try {
    m_listeners.push_back(subscription);
  } catch (...) {
    subscription->nextFree = m_free;
    m_free = subscription;
    throw;
  }
  subscription->handler = std::move(handler);
  subscription->control = &control;
  subscription->holds = 1;
  subscription->slot = m_listeners.size() - 1;
  control.m_subscription = subscription;
}

void clsRaiser::Unsubscribe(SyncControl& control) noexcept {
  Subscription& subscription = *control.m_subscription;
  control.m_subscription = nullptr;
  m_listeners[subscription.slot] = nullptr;
  ++m_dead;
  DropTrailingTombstones();
  if (m_depth == 0 && m_dead * 2 > m_listeners.size()) Compact();
  subscription.control = nullptr;
  if (--subscription.holds == 0) Free(subscription);
}

void clsRaiser::Replace(SyncControl& control, SyncControl::Handler handler) {
  Replace(control, std::move(handler), 0, nullptr);
}

void clsRaiser::ReplaceDirect(SyncControl& control, std::int32_t memberId,
                              std::unique_ptr<DirectReceiver> receiver) {
  if (control.mobjRaiser != nullptr) {
    control.mobjRaiser->Replace(control, {}, memberId, std::move(receiver));
  }
}

void clsRaiser::Replace(SyncControl& control, SyncControl::Handler handler, std::int32_t memberId,
                        std::unique_ptr<DirectReceiver> direct) {
  Subscription& current = *control.m_subscription;
  if (current.holds == 1) {  // no call of it runs
    const SyncControl::Handler old = std::exchange(current.handler, std::move(handler));
    const std::unique_ptr<DirectReceiver> oldDirect =
        std::exchange(current.direct, std::move(direct));
    SetSink(current, memberId);
    return;
  }
  Subscription* fresh = Acquire();
  fresh->handler = std::move(handler);
  fresh->direct = std::move(direct);
  SetSink(*fresh, memberId);
  fresh->control = &control;
  fresh->holds = 1;
  fresh->slot = current.slot;
  m_listeners[current.slot] = fresh;
  control.m_subscription = fresh;
  current.control = nullptr;
  --current.holds;  // a call of it runs, and frees it when it returns
}

void clsRaiser::DetachAll() noexcept {
  for (Subscription* subscription : m_listeners) {
    if (subscription == nullptr) continue;
    subscription->control->mobjRaiser = nullptr;
    subscription->control->m_subscription = nullptr;
    subscription->control = nullptr;
  }
  m_listeners.clear();
  m_dead = 0;
}

SinkFrames& clsRaiser::SinkFramesOf(Buffers& buffers) {
  if (!buffers.sinks) [[unlikely]]
    MakeSinkFrames(buffers);
  return *buffers.sinks;
}

[[gnu::noinline]] void clsRaiser::MakeSinkFrames(Buffers& buffers) {
  auto sinks = std::make_unique<SinkFrames>();
  std::string room = AlignedRoom();
  sinks->args[kSinkDelivery].SwapText(room);
  room.reserve(kTextRoom);
  sinks->args[kSinkCollect].SwapText(room);
  sinks->saved.reserve(kTextRoom);
  buffers.sinks = std::move(sinks);
}

// A sink that takes the event as a CorvalenEvent is given the walk's own event, as a handler
// is, Collect being the caller's text; if it raises, Collect is put back as the sinks before it
// left it. The usual Collect is empty, and then nothing needs keeping.
[[gnu::always_inline]] inline void clsRaiser::CallEventSink(const SyncControl::Handler& handler,
                                                            CorvalenEvent& e, Buffers& buffers) {
  std::string& Collect = e.Collect;
  if (!Collect.empty()) [[unlikely]] {
    CallEventSinkKeeping(handler, e, buffers);
    return;
  }
  try {
    handler(e);
  } catch (...) {
    Collect.clear();
    throw;
  }
}

[[gnu::noinline]] void clsRaiser::CallEventSinkKeeping(const SyncControl::Handler& handler,
                                                       CorvalenEvent& e, Buffers& buffers) {
  SinkFrames& frames = SinkFramesOf(buffers);
  std::string& saved = frames.saved;
  frames.savedUsed = true;
  saved.assign(e.Collect);
  try {
    handler(e);
  } catch (...) {
    e.Collect.swap(saved);
    throw;
  }
}

// The run of argument sinks that starts at slot `i` (see DirectReceiver), each called on the
// frame. Collect is copied into the frame once, for the whole run: the answer a sink leaves
// there becomes the caller's Collect, and a tombstone or a receiver passed by in between
// changes neither. Returns the slot before the first receiver after the run.
[[gnu::always_inline]] inline std::size_t clsRaiser::CallArgumentSinks(std::size_t i,
                                                                       std::size_t end,
                                                                       const SinkMessage& m,
                                                                       SinkFrames& frames) {
  const KindMask kindBit = KindBitOf(m.Msg);
  frames.args[kSinkCollect].AssignText(*m.Collect);
  Subscription* subscription = m_listeners[i];
  for (;;) {
    if ((subscription->takes & kindBit) == 0) {
      ++m_hub.glngAccepted;
    } else {
      const Pin pin(*this, *subscription);
      ++(ReceiveInSink(*subscription, frames, m) ? m_hub.glngCancelled : m_hub.glngAccepted);
    }
    // On to the next receiver while it is an argument sink too: the run ends before any other.
    // The list may have moved under the call.
    Subscription* next = nullptr;
    do {
      if (++i == end) return i - 1;
      next = m_listeners[i];
    } while (next == nullptr);
    if (next->sink == nullptr) return i - 1;
    subscription = next;
  }
}

void clsRaiser::Corvalen(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1,
                         std::int32_t Pram2, const std::string_view& Delivery,
                         std::string& Collect) {
  if (m_buffers.size() <= m_depth) [[unlikely]] {
    m_buffers.push_back(std::make_unique<Buffers>(Buffers{AlignedRoom(), AlignedRoom(), {}}));
  }
  Buffers& buffers = *m_buffers[m_depth];
  std::string& payload = buffers.payload;
  CorvalenEvent e{Handle, Msg, Param1, Pram2, std::move(buffers.copy), Collect};
  const Walk walk(*this, buffers, e.Delivery);

  // Controls created from here on lie beyond `end` and are left to later broadcasts. The
  // list may grow (and move) under the walk, so it is indexed afresh at every step.
  const std::size_t end = m_listeners.size();
  // Delivery may view text a host changes, such as Collect itself, so later hosts copy from
  // our own copy. A lone host reads the view before any handler has run.
  std::string_view source = Delivery;
  if (end > 1) source = payload.assign(Delivery);
  const SinkMessage message{Handle, Msg, Param1, Pram2, source, &Collect};
  SinkFrames* frames = nullptr;  // found when the first argument sink is reached
  for (std::size_t i = 0; i < end; ++i) {
    Subscription* subscription = m_listeners[i];
    if (subscription == nullptr) continue;
    if (subscription->direct) {
      // A sink passed by for the message's kind answers as a handler that returns at once.
      if ((subscription->takes & KindBitOf(Msg)) == 0) {
        ++m_hub.glngAccepted;
        continue;
      }
      if (subscription->sink != nullptr) {
        if (frames == nullptr) {
          frames = &SinkFramesOf(buffers);
          frames->argsUsed = true;
        }
        i = CallArgumentSinks(i, end, message, *frames);
        continue;
      }
      const Pin pin(*this, *subscription);
      RefillEvent(e, message);
      const SyncControl::Handler& eventSink = *subscription->eventSink;
      if (eventSink) CallEventSink(eventSink, e, buffers);
      if (e.Cancel) {
        ++m_hub.glngCancelled;
        continue;
      }
    } else if (subscription->handler) {
      RefillEvent(e, message);
      const Pin pin(*this, *subscription);
      subscription->handler(e);
      if (e.Cancel) {
        ++m_hub.glngCancelled;
        continue;
      }
    }
    ++m_hub.glngAccepted;
  }
}

void clsRaiser::DropTrailingTombstones() noexcept {
  while (m_listeners.size() > m_reach && m_listeners.back() == nullptr) {
    m_listeners.pop_back();
    --m_dead;
  }
}

void clsRaiser::Compact() noexcept {
  std::size_t kept = 0;
  for (Subscription* subscription : m_listeners) {
    if (subscription == nullptr) continue;
    subscription->slot = kept;
    m_listeners[kept++] = subscription;
  }
  m_listeners.resize(kept);
  m_dead = 0;
}

}  // namespace corvalen
