// SPDX-License-Identifier: MIT
#include "corvalen/qml/CorvalenEvent.h"

#include <QJSEngine>
#include <QJSValue>

namespace corvalen::qml {

CorvalenEvent::CorvalenEvent(::corvalen::CorvalenEvent& event, QJSEngine* engine)
    : m_event(&event), m_engine(engine) {}

CorvalenEvent::~CorvalenEvent() = default;

void CorvalenEvent::Close() { m_event = nullptr; }

bool CorvalenEvent::isValid() const { return m_event != nullptr; }

::corvalen::CorvalenEvent* CorvalenEvent::Live(const char* property) const {
  if (m_event == nullptr && m_engine != nullptr) {
    m_engine->throwError(QJSValue::ReferenceError,
                         QStringLiteral("CorvalenEvent.%1 used after its handler returned: the "
                                        "event is valid only inside onCorvalen")
                             .arg(QLatin1String(property)));
  }
  return m_event;
}

int CorvalenEvent::handle() const {
  const auto* event = Live("handle");
  return event != nullptr ? event->Handle : 0;
}

int CorvalenEvent::msg() const {
  const auto* event = Live("msg");
  return event != nullptr ? event->Msg : 0;
}

int CorvalenEvent::param1() const {
  const auto* event = Live("param1");
  return event != nullptr ? event->Param1 : 0;
}

int CorvalenEvent::pram2() const {
  const auto* event = Live("pram2");
  return event != nullptr ? event->Pram2 : 0;
}

QString CorvalenEvent::delivery() const {
  const auto* event = Live("delivery");
  if (event == nullptr) return {};
  // The copy is this control's own and read-only here, so it is converted once.
  if (!m_deliveryRead) {
    m_delivery = QString::fromStdString(event->Delivery);
    m_deliveryRead = true;
  }
  return m_delivery;
}

QString CorvalenEvent::collect() const {
  const auto* event = Live("collect");
  return event != nullptr ? QString::fromStdString(event->Collect) : QString();
}

void CorvalenEvent::setCollect(const QString& collect) {
  if (auto* event = Live("collect")) event->Collect = collect.toStdString();
}

bool CorvalenEvent::cancel() const {
  const auto* event = Live("cancel");
  return event != nullptr && event->Cancel;
}

void CorvalenEvent::setCancel(bool cancel) {
  if (auto* event = Live("cancel")) event->Cancel = cancel;
}

}  // namespace corvalen::qml
