// SPDX-License-Identifier: MIT
#include "quillby/toolkit/SyncHost.h"

#include <array>
#include <span>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/MemberIds.h"

namespace quillby::toolkit {

namespace {

constexpr std::string_view kProgId = "Corvalen.SyncControl";

// The Corvalen event's arguments, in the event interface's order.
enum EventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect, kCancel };

std::int32_t Int32(const corvalen::Variant& value) {
  return static_cast<std::int32_t>(value.AsInteger());
}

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
        // The sink's arguments are its own for this event: their texts are lent to the
        // event and taken back, never copied.
        std::string collect;
        args[kCollect].SwapText(collect);
        corvalen::CorvalenEvent event{
            handle, msg, param1, Int32(args[kPram2]), {}, collect, args[kCancel].AsBool()};
        args[kDelivery].SwapText(event.Delivery);
        m_onCorvalen(event);
        // The sink outlives this call even when the handler closed the screen; the host
        // object does too (a screen is never deleted while one of its handlers runs).
        args[kDelivery].SwapText(event.Delivery);
        args[kCollect].SwapText(collect);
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
  std::array<corvalen::Variant, 6> args{pHandle, Msg, Param1, Pram2, Delivery, {}};
  // Collect is lent to the call and taken back; a call that raises answers nothing, and
  // Invoke then leaves the argument as it was lent.
  args[5].SwapText(Collect);
  struct Return {
    corvalen::Variant& argument;
    std::string& collect;
    ~Return() { argument.SwapText(collect); }
  } giveBack{args[5], Collect};
  // The broadcast may close this host's screen and so destroy the object it runs on:
  // nothing of m_control is touched once Invoke has returned.
  const corvalen::Variant verdict =
      m_control->dispatch->Invoke(corvalen::kSyncEventId, corvalen::InvokeKind::Method, args);
  return verdict.AsBool();
}

}  // namespace quillby::toolkit
