#include "quillby/toolkit/SyncHost.h"

#include "corvalen/Error.h"

namespace quillby::toolkit {

struct SyncHost::Control {
  explicit Control(SyncHost& host)
      : control([&host](corvalen::CorvalenEvent& event) {
          if (host.m_onCorvalen) host.m_onCorvalen(event);
        }) {}
  corvalen::SyncControl control;
};

SyncHost::SyncHost(Handler onCorvalen) : m_onCorvalen(std::move(onCorvalen)) {}

SyncHost::~SyncHost() = default;

void SyncHost::Attach() {
  if (!m_control) m_control = std::make_unique<Control>(*this);
}

void SyncHost::Detach() { m_control.reset(); }

bool SyncHost::Attached() const { return m_control != nullptr; }

bool SyncHost::SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1,
                         std::int32_t Pram2, std::string_view Delivery, std::string& Collect) {
  if (!m_control) {
    throw corvalen::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
  }
  // The broadcast may close this host's screen and so destroy the control it runs on.
  return m_control->control.SyncEvent(pHandle, Msg, Param1, Pram2, Delivery, Collect);
}

}  // namespace quillby::toolkit
