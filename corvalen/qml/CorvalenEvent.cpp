// SPDX-License-Identifier: MIT
#include "corvalen/qml/CorvalenEvent.h"

#include <QJSEngine>
#include <QJSValue>

namespace corvalen::qml {

// The hub's event is borrowed, not owned. No QObject parent is set, which lets the engine take
// ownership when SyncControl::Deliver wraps this object. The engine is null for a control outside
// QML.
CorvalenEvent::CorvalenEvent(::corvalen::CorvalenEvent& event, QJSEngine* engine)
    : m_event(&event), m_engine(engine) {}

CorvalenEvent::~CorvalenEvent() = default;

// Only the pointer is dropped: answers already written stay in the hub's event. A script may keep
// this object longer than that event lives, so the pointer must not survive the emission.
void CorvalenEvent::Close() { m_event = nullptr; }

bool CorvalenEvent::isValid() const { return m_event != nullptr; }

void CorvalenEvent::CheckLive(const char* property) const {
  // throwError does not unwind C++: it records the error in the engine and returns, so the calling
  // accessor still runs on and needs its own null test.
  if (m_event == nullptr && m_engine != nullptr) {
    m_engine->throwError(QJSValue::ReferenceError,
                         QStringLiteral("CorvalenEvent.%1 used after its handler returned: the "
                                        "event is valid only inside onCorvalen")
                             .arg(QLatin1String(property)));
  }
}

int CorvalenEvent::handle() const { return m_event != nullptr ? m_event->Handle : 0; }

int CorvalenEvent::msg() const { return m_event != nullptr ? m_event->Msg : 0; }

int CorvalenEvent::param1() const { return m_event != nullptr ? m_event->Param1 : 0; }

int CorvalenEvent::pram2() const { return m_event != nullptr ? m_event->Pram2 : 0; }

QString CorvalenEvent::delivery() const {
  // Tested before the cached text, so a closed event gives an empty string even if the payload was
  // read earlier.
  if (m_event == nullptr) return {};
  // The copy is this control's own and read-only here, so it is converted once.
  if (!m_deliveryRead) {
    m_delivery = QString::fromStdString(m_event->Delivery);
    // A separate flag, because an empty payload would otherwise look unread and be converted on
    // each call.
    m_deliveryRead = true;
  }
  return m_delivery;
}

QString CorvalenEvent::collect() const {
  // Converted afresh on each read, since a handler may have replaced the text in between.
  return m_event != nullptr ? QString::fromStdString(m_event->Collect) : QString();
}

void CorvalenEvent::setCollect(const QString& collect) {
  if (m_event != nullptr) m_event->Collect = collect.toStdString();
}

bool CorvalenEvent::cancel() const { return m_event != nullptr && m_event->Cancel; }

void CorvalenEvent::setCancel(bool cancel) {
  // Not final: SyncControl::Deliver resets Cancel to false when the handler fails with an uncaught
  // error.
  if (m_event != nullptr) m_event->Cancel = cancel;
}

int CorvalenEvent::scriptHandle() const {
  CheckLive("handle");
  return handle();
}

int CorvalenEvent::scriptMsg() const {
  CheckLive("msg");
  return msg();
}

int CorvalenEvent::scriptParam1() const {
  CheckLive("param1");
  return param1();
}

int CorvalenEvent::scriptPram2() const {
  CheckLive("pram2");
  return pram2();
}

QString CorvalenEvent::scriptDelivery() const {
  CheckLive("delivery");
  return delivery();
}

QString CorvalenEvent::scriptCollect() const {
  CheckLive("collect");
  return collect();
}

void CorvalenEvent::setScriptCollect(const QString& collect) {
  // On a closed event this raises the error, and setCollect then ignores the write.
  CheckLive("collect");
  setCollect(collect);
}

bool CorvalenEvent::scriptCancel() const {
  CheckLive("cancel");
  return cancel();
}

void CorvalenEvent::setScriptCancel(bool cancel) {
  CheckLive("cancel");
  setCancel(cancel);
}

}  // namespace corvalen::qml
