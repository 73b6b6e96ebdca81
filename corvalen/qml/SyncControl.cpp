// SPDX-License-Identifier: MIT
#include "corvalen/qml/SyncControl.h"

#include <QJSEngine>
#include <QList>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace corvalen::qml {

namespace {

// One delivery to a QML control whose handler is running. Deliveries nest when a handler
// broadcasts again, so they form a stack, innermost first.
struct Delivery {
  QQmlEngine* engine;
  Delivery* outer;
  bool failed = false;
};

thread_local Delivery* t_innermost = nullptr;

// Restores the stack also when a C++ receiver throws through the emission.
class DeliveryScope {
 public:
  explicit DeliveryScope(QQmlEngine* engine) : m_delivery{engine, t_innermost} {
    t_innermost = &m_delivery;
  }
  ~DeliveryScope() { t_innermost = m_delivery.outer; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
  bool Failed() const { return m_delivery.failed; }

 private:
  Delivery m_delivery;
};

const QString kWatcherName = QStringLiteral("corvalen-qml-handler-errors");

// The engine reports an error a handler throws as a warning, synchronously, before the emission
// returns, and tells its emitter nothing: one watcher per engine marks the innermost running
// delivery of that engine as failed. Other warnings (a binding loop the handler caused, say) do
// not fail it; an uncaught error's description is its name and message.
bool IsUncaughtError(const QQmlError& warning) {
  static const QRegularExpression kErrorName(QStringLiteral("^[A-Za-z]*Error(: |$)"));
  return kErrorName.match(warning.description()).hasMatch();
}

void WatchHandlerErrors(QQmlEngine* engine) {
  if (engine->findChild<QObject*>(kWatcherName, Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* watcher = new QObject(engine);
  watcher->setObjectName(kWatcherName);
  QObject::connect(
      engine, &QQmlEngine::warnings, watcher, [engine](const QList<QQmlError>& warnings) {
        if (std::none_of(warnings.begin(), warnings.end(), IsUncaughtError)) return;
        for (Delivery* delivery = t_innermost; delivery != nullptr; delivery = delivery->outer) {
          if (delivery->engine == engine) {
            delivery->failed = true;
            return;
          }
        }
      });
}

// The integer an argument names, if it is one of the signed 32-bit range.
std::optional<std::int32_t> ToInt32(double value) {
  if (!std::isfinite(value) || std::trunc(value) != value ||
      value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::string ToText(const QJSValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  return value.toString().toStdString();
}

}  // namespace

SyncControl::SyncControl(QObject* parent)
    : QObject(parent), m_control([this](::corvalen::CorvalenEvent& event) { Deliver(event); }) {}

SyncControl::~SyncControl() = default;

QJSValue SyncControl::syncEvent(double handle, double msg, double param1, double pram2,
                                const QJSValue& delivery, const QJSValue& collect) {
  // A handler may destroy this control during the broadcast: nothing of it is used after.
  QPointer<QQmlEngine> engine = qmlEngine(this);
  if (engine == nullptr) return {};

  const struct {
    const char* name;
    double value;
  } numbers[] = {{"handle", handle}, {"msg", msg}, {"param1", param1}, {"pram2", pram2}};
  std::int32_t checked[4] = {};
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    const auto number = ToInt32(numbers[i].value);
    if (!number) {
      engine->throwError(QJSValue::RangeError,
                         QStringLiteral("SyncControl.syncEvent: %1 is %2, not an integer from "
                                        "-2147483648 to 2147483647")
                             .arg(QLatin1String(numbers[i].name))
                             .arg(QJSValue(numbers[i].value).toString()));
      return {};
    }
    checked[i] = *number;
  }

  std::string answer = ToText(collect);
  bool accepted = false;
  try {
    accepted = m_control.SyncEvent(checked[0], checked[1], checked[2], checked[3], ToText(delivery),
                                   answer);
  } catch (const std::exception& error) {
    // A C++ exception must not unwind through the JavaScript engine's frames.
    if (engine) {
      engine->throwError(QStringLiteral("SyncControl.syncEvent: a receiver failed: %1")
                             .arg(QString::fromUtf8(error.what())));
    }
    return {};
  } catch (...) {
    if (engine) engine->throwError(QStringLiteral("SyncControl.syncEvent: a receiver failed"));
    return {};
  }
  if (engine == nullptr) return {};
  QJSValue result = engine->newObject();
  result.setProperty(QStringLiteral("accepted"), accepted);
  result.setProperty(QStringLiteral("collect"), QString::fromStdString(answer));
  return result;
}

void SyncControl::Deliver(::corvalen::CorvalenEvent& event) {
  // A control nobody handles answers without an event object (QML handlers count as
  // connections here).
  static const QMetaMethod kSignal = QMetaMethod::fromSignal(&SyncControl::corvalen);
  if (!isSignalConnected(kSignal)) return;
  // A handler may destroy this control (its window closing): after the emission nothing of
  // it is touched, only the event and the locals.
  QQmlEngine* engine = qmlEngine(this);
  QPointer<CorvalenEvent> qmlEvent = new CorvalenEvent(event, engine);
  std::unique_ptr<CorvalenEvent> owned;
  QJSValue wrapper;
  if (engine != nullptr) {
    if (!m_watchingErrors) {
      WatchHandlerErrors(engine);
      m_watchingErrors = true;
    }
    // The engine owns the event from now on: a script may keep it, and the collector frees it
    // once none does. The wrapper keeps it alive through the emission.
    wrapper = engine->newQObject(qmlEvent);
  } else {
    owned.reset(qmlEvent);
  }
  struct CloseOnExit {
    QPointer<CorvalenEvent>& event;
    ~CloseOnExit() {
      if (event) event->Close();
    }
  } closeOnExit{qmlEvent};

  DeliveryScope scope(engine);
  emit corvalen(qmlEvent);
  if (scope.Failed()) event.Cancel = false;
}

}  // namespace corvalen::qml
