#include "corvalen/sync/clsRaiser.h"

#include <utility>

#include "corvalen/sync/modRaiser.h"

namespace corvalen {

namespace {

// A buffer grown by an unusually large payload is not kept for every later broadcast.
constexpr std::size_t kKeptBufferCapacity = 64 * 1024;

void KeepBuffer(std::string& spare, std::string&& used) noexcept {
  if (used.capacity() <= kKeptBufferCapacity) spare = std::move(used);
}

}  // namespace

// One running broadcast: its depth, how far it may reach, and the buffers it borrowed.
class clsRaiser::Walk {
 public:
  Walk(clsRaiser& raiser, std::string& payload, std::string& copy) noexcept
      : m_raiser(raiser), m_payload(payload), m_copy(copy), m_outerReach(raiser.m_reach) {
    ++m_raiser.m_depth;
    m_raiser.m_reach = m_raiser.m_listeners.size();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() {
    clsRaiser& r = m_raiser;
    --r.m_depth;
    r.m_reach = m_outerReach;
    Buffers& spare = r.m_buffers[r.m_depth];
    KeepBuffer(spare.payload, std::move(m_payload));
    KeepBuffer(spare.copy, std::move(m_copy));
    if (r.m_depth == 0 && r.m_dead != 0) {
      r.Compact();
    } else {
      r.DropTrailingTombstones();
    }
  }

 private:
  clsRaiser& m_raiser;
  std::string& m_payload;
  std::string& m_copy;
  std::size_t m_outerReach;
};

// A host's handler taken out of its control for one call. A host may destroy its own control
// from inside the handler, and the handler's captures must outlive that; afterwards the handler
// goes back unless the control was destroyed or given a new handler meanwhile.
class clsRaiser::Lend {
 public:
  Lend(clsRaiser& raiser, std::size_t slot, SyncControl& listener) noexcept
      : m_raiser(raiser),
        m_slot(slot),
        m_listener(listener),
        m_handler(std::move(listener.m_onCorvalen)) {
    listener.m_lent = &m_handler;
  }
  Lend(const Lend&) = delete;
  Lend& operator=(const Lend&) = delete;
  ~Lend() {
    // The slot cannot be reused while this walk runs, so it still names the same control
    // unless that control was destroyed.
    if (m_raiser.m_listeners[m_slot] != nullptr && m_listener.m_lent == &m_handler) {
      m_listener.m_onCorvalen = std::move(m_handler);
      m_listener.m_lent = nullptr;
    }
  }

  void operator()(CorvalenEvent& e) { m_handler(e); }

 private:
  clsRaiser& m_raiser;
  std::size_t m_slot;
  SyncControl& m_listener;
  SyncControl::Handler m_handler;
};

void clsRaiser::Subscribe(SyncControl& listener) {
  m_listeners.push_back(&listener);
  listener.m_slot = m_listeners.size() - 1;
}

void clsRaiser::Unsubscribe(SyncControl& listener) noexcept {
  m_listeners[listener.m_slot] = nullptr;
  ++m_dead;
  DropTrailingTombstones();
  if (m_depth == 0 && m_dead * 2 > m_listeners.size()) Compact();
}

void clsRaiser::DetachAll() noexcept {
  for (SyncControl* listener : m_listeners) {
    if (listener != nullptr) listener->mobjRaiser = nullptr;
  }
  m_listeners.clear();
  m_dead = 0;
}

void clsRaiser::Corvalen(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1,
                         std::int32_t Pram2, std::string_view Delivery, std::string& Collect) {
  if (m_buffers.size() <= m_depth) m_buffers.resize(m_depth + 1);
  Buffers& spare = m_buffers[m_depth];
  std::string payload = std::move(spare.payload);
  CorvalenEvent e{Handle, Msg, Param1, Pram2, std::move(spare.copy), Collect};
  const Walk walk(*this, payload, e.Delivery);

  // Our own copy first: Delivery may view text a host changes, such as Collect itself.
  payload.assign(Delivery);
  // Controls created from here on lie beyond `end` and are left to later broadcasts. The
  // list may grow (and move) under the walk, so it is indexed afresh at every step.
  const std::size_t end = m_listeners.size();
  for (std::size_t i = 0; i < end; ++i) {
    SyncControl* listener = m_listeners[i];
    if (listener == nullptr) continue;
    e.Handle = Handle;
    e.Msg = Msg;
    e.Param1 = Param1;
    e.Pram2 = Pram2;
    e.Delivery.assign(payload);
    e.Cancel = false;
    Raise(i, *listener, e);
    if (e.Cancel) {
      ++m_hub.glngCancelled;
    } else {
      ++m_hub.glngAccepted;
    }
  }
}

void clsRaiser::Raise(std::size_t slot, SyncControl& listener, CorvalenEvent& e) {
  if (listener.m_lent != nullptr) {
    // Re-entered from a nested broadcast: the outer delivery keeps the handler alive.
    (*listener.m_lent)(e);
    return;
  }
  if (!listener.m_onCorvalen) return;
  Lend handler(*this, slot, listener);
  handler(e);
}

void clsRaiser::DropTrailingTombstones() noexcept {
  while (m_listeners.size() > m_reach && m_listeners.back() == nullptr) {
    m_listeners.pop_back();
    --m_dead;
  }
}

void clsRaiser::Compact() noexcept {
  std::size_t kept = 0;
  for (SyncControl* listener : m_listeners) {
    if (listener == nullptr) continue;
    listener->m_slot = kept;
    m_listeners[kept++] = listener;
  }
  m_listeners.resize(kept);
  m_dead = 0;
}

}  // namespace corvalen
