// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::qml::SyncControl, the broadcast control as a QML type (library libcorvalen-qml,
/// QML module Corvalen).
///
/// @par Threads
/// As for corvalen::SyncControl: a QML control belongs to the thread that created it (its
/// engine's), and its broadcasts reach only that thread's controls, widgets and plain
/// SyncControls included.

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QString>

#include "corvalen/qml/CorvalenEvent.h"
#include "corvalen/qml/CorvalenQmlExport.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen::qml {

/// The QML type SyncControl: a non-visual object that owns one hub subscription for as long as
/// it lives, emits corvalen for every broadcast it receives and sends with syncEvent.
///
/// A JavaScript error (an Error object of any kind) thrown by a handler of corvalen is reported
/// by the engine as QML reports errors (a warning with file and line); it does not reach the
/// sender, as no QML signal handler passes errors back to its emitter. That control counts as
/// having answered without cancelling, whatever the handler had set, and the broadcast goes on.
/// An uncaught error in anything the handler runs synchronously (a binding it changes, another
/// handler) counts the same; a warning that is no error (a binding loop) does not.
class CORVALEN_QML_EXPORT SyncControl : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  /// Creates the control, subscribed to this thread's broadcasts from now on.
  explicit SyncControl(QObject* parent = nullptr);
  /// Unsubscribes at once, also from inside a handler of its own corvalen signal.
  ~SyncControl() override;

  /// Broadcasts to every live control on this thread, this one included, and returns
  /// { accepted, collect }: the verdict of corvalen::SyncControl::SyncEvent and the shared
  /// answer text as the receivers left it. The four numbers must be integers of the signed
  /// 32-bit range; otherwise a RangeError naming the argument is raised and nothing is sent.
  /// An undefined or null text is empty. An exception thrown by a C++ receiver ends the
  /// broadcast and is raised in QML as an Error. Callable only from QML or JavaScript.
  Q_INVOKABLE QJSValue syncEvent(double handle, double msg, double param1, double pram2,
                                 const QJSValue& delivery, const QJSValue& collect);

 signals:
  /// Emitted for every broadcast this control receives, inside the sender's call; a handler
  /// answers through the event (cancel, collect), which is valid only during the emission.
  void corvalen(corvalen::qml::CorvalenEvent* event);

 private:
  void Deliver(::corvalen::CorvalenEvent& event);

  ::corvalen::SyncControl m_control;
  bool m_watchingErrors = false;  // its engine reports handler errors to the deliveries
};

}  // namespace corvalen::qml
