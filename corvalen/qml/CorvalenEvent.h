// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::qml::CorvalenEvent, what one QML SyncControl receives in one broadcast (library
/// libcorvalen-qml, QML module Corvalen).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "corvalen/qml/CorvalenQmlExport.h"
#include "corvalen/sync/SyncControl.h"

class QJSEngine;

namespace corvalen::qml {

class SyncControl;

/// The event of one delivery to one QML SyncControl, in QML the argument of onCorvalen. It is
/// valid only while its handler runs: a script that keeps it and reads or writes it afterwards
/// gets a QML ReferenceError (C++ gets default values and its writes are ignored). QML cannot
/// create it.
class CORVALEN_QML_EXPORT CorvalenEvent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a CorvalenEvent is made by SyncControl for one handler of onCorvalen")

  Q_PROPERTY(int handle READ handle CONSTANT)
  Q_PROPERTY(int msg READ msg CONSTANT)
  Q_PROPERTY(int param1 READ param1 CONSTANT)
  Q_PROPERTY(int pram2 READ pram2 CONSTANT)
  Q_PROPERTY(QString delivery READ delivery CONSTANT)
  Q_PROPERTY(QString collect READ collect WRITE setCollect)
  Q_PROPERTY(bool cancel READ cancel WRITE setCancel)

 public:
  ~CorvalenEvent() override;

  /// The sender's pHandle.
  int handle() const;
  /// The sender's Msg.
  int msg() const;
  /// The sender's Param1.
  int param1() const;
  /// The sender's Pram2.
  int pram2() const;
  /// This control's own copy of the payload.
  QString delivery() const;
  /// The answer text shared by every receiver of the broadcast, as the ones before left it.
  QString collect() const;
  /// Replaces the shared answer text; the next receiver and the sender see it.
  void setCollect(const QString& collect);
  /// True when this control cancels the broadcast.
  bool cancel() const;
  /// Sets or clears this control's cancel.
  void setCancel(bool cancel);
  /// True while the handler runs.
  bool isValid() const;

 private:
  friend class SyncControl;

  CorvalenEvent(::corvalen::CorvalenEvent& event, QJSEngine* engine);
  // Ends the event's life as the handler returns: every later use is an error.
  void Close();
  // The hub's event while the handler runs; null afterwards. Raises in QML when null.
  ::corvalen::CorvalenEvent* Live(const char* property) const;

  ::corvalen::CorvalenEvent* m_event;
  QJSEngine* m_engine;
  mutable QString m_delivery;
  mutable bool m_deliveryRead = false;
};

}  // namespace corvalen::qml
