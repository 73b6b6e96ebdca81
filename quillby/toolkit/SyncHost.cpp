// SPDX-License-Identifier: MIT
#include "quillby/toolkit/SyncHost.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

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

}  // namespace

// Named, not anonymous: the host's control holds its frames.
namespace detail {

// SyncEvent's arguments, kept from one call of a host to the next: refilling them in place
// takes no allocation once their texts have room. A host's handler may broadcast through the
// same host again; such a call takes the next frame of the chain.
using Arguments = std::array<corvalen::Variant, 6>;

struct KeptFrame {
  KeptFrame() {
    std::string room;
    room.reserve(kTextRoom);
    args[kDelivery].SwapText(room);
    args[kCollect] = std::string_view{};
  }
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;

  Arguments args;
  bool inUse = false;
  // The first frame of a host whose control went during the call: the call frees the chain.
  // Only the first frame is ever orphaned: the frames in use are always the first ones of
  // the chain, the calls on them nested one in the other.
  bool orphaned = false;
  std::unique_ptr<KeptFrame> nested;
};

// A text grown by an unusually large payload or answer is not kept for every later call.
[[gnu::noinline, gnu::cold]] inline void ReleaseLargeTexts(Arguments& args) noexcept {
  for (const std::size_t kept : {kDelivery, kCollect}) {
    corvalen::Variant& text = args[kept];
    if (text.Type() == corvalen::Variant::Kind::Text &&
        text.AsString().capacity() > kKeptTextCapacity) {
      std::string released;
      text.SwapText(released);
    }
  }
}

// One call's use of a frame of its host's chain.
class KeptArguments {
 public:
  explicit KeptArguments(KeptFrame& frame) noexcept : m_frame(frame) { frame.inUse = true; }
  KeptArguments(const KeptArguments&) = delete;
  KeptArguments& operator=(const KeptArguments&) = delete;
  ~KeptArguments() {
    m_frame.inUse = false;
    if (m_frame.orphaned) [[unlikely]] {
      delete &m_frame;
      return;
    }
    if (m_grown) [[unlikely]]
      ReleaseLargeTexts(m_frame.args);
  }

  Arguments& Args() const noexcept { return m_frame.args; }
  // Texts given to the frame, their lengths or-ed: a room grows past kKeptTextCapacity only
  // when it is given a text longer than kTextRoom, so only then are the rooms looked at (the
  // or of the lengths is at least the longest).
  void Note(std::size_t lengths) noexcept { m_grown |= lengths > kTextRoom; }

 private:
  KeptFrame& m_frame;
  bool m_grown = false;
};

// The first frame of the chain that no running call uses, made when there is none.
[[gnu::noinline]] inline KeptFrame& FreeFrame(std::unique_ptr<KeptFrame>& first) {
  std::unique_ptr<KeptFrame>* slot = &first;
  while (*slot && (*slot)->inUse) slot = &(*slot)->nested;
  if (!*slot) *slot = std::make_unique<KeptFrame>();
  return **slot;
}

}  // namespace detail

using detail::Arguments;
using detail::FreeFrame;
using detail::KeptArguments;
using detail::KeptFrame;

// The control as a host that knows only the published names sees it: created by its
// program identifier, called through its dispatch interface, its event received through a
// sink for the event interface.
struct SyncHost::Control {
  std::unique_ptr<corvalen::Dispatch> dispatch;
  // SyncEvent's argument frames, made by the first call: most hosts seldom broadcast, and
  // frames made with every control would lie between the parts of the controls that every
  // broadcast reads. A call running when the control goes keeps them: it frees them when it
  // returns.
  std::unique_ptr<KeptFrame> kept;

  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  ~Control() {
    if (kept && kept->inUse) kept.release()->orphaned = true;
  }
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
  Control& control = *m_control;
  KeptFrame* frame = control.kept.get();
  if (frame == nullptr || frame->inUse) [[unlikely]]
    frame = &FreeFrame(control.kept);
  KeptArguments kept(*frame);
  Arguments& args = kept.Args();
  args[kHandle] = pHandle;
  args[kMsg] = Msg;
  args[kParam1] = Param1;
  args[kPram2] = Pram2;
  args[kDelivery].AssignText(Delivery);
  // Collect is copied in and its answer copied back, each only when it differs: the usual
  // Collect is empty or short, and a call that raises answers nothing, leaving it untouched.
  args[kCollect].AssignText(Collect);
  kept.Note(Delivery.size() | Collect.size());
  // The broadcast may close this host's screen and so destroy the object it runs on, the
  // control and this host: nothing of them is touched once Invoke has returned (the frame
  // outlives the control while the call runs).
  const bool verdict =
      control.dispatch->Invoke(corvalen::kSyncEventId, corvalen::InvokeKind::Method, args).AsBool();
  // The usual answer is the empty Collect it was given: one test (an empty answer needs no
  // note either).
  const std::string& answer = args[kCollect].AsString();
  if ((answer.size() | Collect.size()) != 0) [[unlikely]] {
    kept.Note(answer.size());
    if (answer != Collect) Collect.assign(answer);
  }
  return verdict;
}

}  // namespace quillby::toolkit
