// SPDX-License-Identifier: MIT
#include "quillby/toolkit/SyncHost.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/CorvalenSink.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/MemberIds.h"

namespace quillby::toolkit {

namespace {

constexpr std::string_view kProgId = "Corvalen.SyncControl";
// Room a kept Delivery has from the start, and the most it keeps after a call.
constexpr std::size_t kTextRoom = 256;
constexpr std::size_t kKeptTextCapacity = 64 * 1024;

// SyncEvent's arguments, in the dispatch interface's order.
enum SyncEventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect };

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
    // A text grown by an unusually large payload or answer is not kept for every later call.
    for (const std::size_t kept : {kDelivery, kCollect}) {
      corvalen::Variant& text = (*m_args)[kept];
      if (text.AsString().capacity() > kKeptTextCapacity) {
        std::string released;
        text.SwapText(released);
      }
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

void SyncHost::Attach(MessageKinds taken) {
  if (m_control) return;
  auto control = std::make_unique<Control>();
  control->dispatch = corvalen::Catalogue::CreateObject(kProgId);
  // The sink takes the event as a CorvalenEvent: no argument list is written out for it. Most
  // deliveries in a cascade of closing screens change nothing: they are told apart before the
  // handler is reached, first by kind, by the hub itself from the sink's `taken` (it never
  // reaches the host), then by the skip test.
  // Without a skip test the host's handler is the sink's own: one call less per delivery.
  corvalen::CorvalenSink::Handler receive = m_onCorvalen;
  if (m_onCorvalen && m_skip) {
    receive = [this](corvalen::CorvalenEvent& event) {
      if (m_skip(event.Handle, event.Msg, event.Param1)) return;
      m_onCorvalen(event);
    };
  }
  control->dispatch->Advise(std::make_shared<corvalen::CorvalenSink>(taken, std::move(receive)));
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
  // Collect is copied in and its answer copied back, each only when it differs: the usual
  // Collect is empty or short, and a call that raises answers nothing, leaving it untouched.
  args[kCollect].AssignText(Collect);
  // The broadcast may close this host's screen and so destroy the object it runs on:
  // nothing of m_control is touched once Invoke has returned.
  const bool verdict =
      m_control->dispatch->Invoke(corvalen::kSyncEventId, corvalen::InvokeKind::Method, args)
          .AsBool();
  const std::string& answer = args[kCollect].AsString();
  if (answer.size() != Collect.size() || answer != Collect) Collect.assign(answer);
  return verdict;
}

}  // namespace quillby::toolkit
