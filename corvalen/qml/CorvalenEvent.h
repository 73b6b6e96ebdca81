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
/// gets a QML ReferenceError. QML cannot create it.
///
/// C++ code reads and writes it through the member functions, which never raise: once the
/// event is closed they give default values and ignore writes (isValid() tells).
/// QObject::property and setProperty raise as a script does, so they belong only in code that
/// a script called.
class CORVALEN_QML_EXPORT CorvalenEvent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a CorvalenEvent is made by SyncControl for one handler of onCorvalen")

  Q_PROPERTY(int handle READ scriptHandle CONSTANT)
  Q_PROPERTY(int msg READ scriptMsg CONSTANT)
  Q_PROPERTY(int param1 READ scriptParam1 CONSTANT)
  Q_PROPERTY(int pram2 READ scriptPram2 CONSTANT)
  Q_PROPERTY(QString delivery READ scriptDelivery CONSTANT)
  Q_PROPERTY(QString collect READ scriptCollect WRITE setScriptCollect)
  Q_PROPERTY(bool cancel READ scriptCancel WRITE setScriptCancel)

 public:
  ~CorvalenEvent() override;

  /// The sender's pHandle (0 once closed).
  int handle() const;
  /// The sender's Msg (0 once closed).
  int msg() const;
  /// The sender's Param1 (0 once closed).
  int param1() const;
  /// The sender's Pram2 (0 once closed).
  int pram2() const;
  /// This control's own copy of the payload (empty once closed).
  QString delivery() const;
  /// The answer text shared by every receiver of the broadcast, as the ones before left it
  /// (empty once closed).
  QString collect() const;
  /// Replaces the shared answer text; the next receiver and the sender see it.
  void setCollect(const QString& collect);
  /// True when this control cancels the broadcast (false once closed).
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
  // Raises a ReferenceError in the engine when the event is closed. Only for calls that come
  // from a script: outside one, the error would stay pending in the engine.
  void CheckLive(const char* property) const;

  int scriptHandle() const;
  int scriptMsg() const;
  int scriptParam1() const;
  int scriptPram2() const;
  QString scriptDelivery() const;
  QString scriptCollect() const;
  void setScriptCollect(const QString& collect);
  bool scriptCancel() const;
  void setScriptCancel(bool cancel);

  ::corvalen::CorvalenEvent* m_event;  // the hub's event while the handler runs; null after
  QJSEngine* m_engine;
  mutable QString m_delivery;
  mutable bool m_deliveryRead = false;
};

}  // namespace corvalen::qml
