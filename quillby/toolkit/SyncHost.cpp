// SPDX-License-Identifier: MIT
#include "quillby/toolkit/SyncHost.h"

#include <memory>
#include <string>
#include <string_view>

#include "corvalen/Error.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/CorvalenSink.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/SyncControlDual.h"

namespace quillby::toolkit {

namespace {

constexpr std::string_view kProgId = "Corvalen.SyncControl";

}  // namespace

SyncHost::SyncHost(Handler onCorvalen, Skip skip)
    : m_onCorvalen(std::move(onCorvalen)), m_skip(std::move(skip)) {}

SyncHost::~SyncHost() = default;

void SyncHost::Attach(MessageKinds taken) {
  if (m_control) return;
  // The control as a host that knows the published names sees it: created by its program
  // identifier, SyncEvent called as the typed call of the dual interface _SyncControl, its
  // event received through a sink for the event interface.
  std::unique_ptr<corvalen::Dispatch> control = corvalen::Catalogue::CreateObject(kProgId);
  auto* const typed = corvalen::SyncControlDual::Of(*control);
  if (typed == nullptr) throw corvalen::Error(corvalen::ErrTypeMismatch, "型が一致しません。");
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
  control->Advise(std::make_shared<corvalen::CorvalenSink>(taken, std::move(receive)));
  m_control = std::move(control);
  m_typed = typed;
}

void SyncHost::Detach() {
  m_typed = nullptr;
  m_control.reset();
}

bool SyncHost::Attached() const { return m_control != nullptr; }

void SyncHost::RaiseDetached() {
  throw corvalen::Error(corvalen::ErrNoObject,
                        "オブジェクト変数または With ブロック変数が設定されていません。");
}

}  // namespace quillby::toolkit
