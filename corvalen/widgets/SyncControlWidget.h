// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::SyncControlWidget, the broadcast control as a widget of a Qt form (library
/// libcorvalen-widgets).
///
/// @par Threads
/// As for SyncControl: a widget belongs to the thread that created it, and its broadcasts
/// reach only that thread's controls.

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/CorvalenWidgetsExport.h"

class QEvent;
class QPaintEvent;

namespace corvalen {

class SyncControlWidgetPlugin;

/// A SyncControl to drop onto a Qt form: it owns one control, raises the signal Corvalen for
/// every broadcast the control receives, and is invisible at run time. Only inside the form
/// designer is it shown, as a face picture of 480 x 480 twips. Use it on the thread that
/// created it; connect to Corvalen directly (the default within one thread).
class CORVALEN_WIDGETS_EXPORT SyncControlWidget : public QWidget {
  Q_OBJECT

 public:
  /// Creates the control, subscribed to this thread's broadcasts from now on.
  explicit SyncControlWidget(QWidget* parent = nullptr);
  /// Unsubscribes at once, also from inside a slot of its own Corvalen signal.
  ~SyncControlWidget() override;

  /// Broadcasts to every live control on this thread, this one included (see
  /// SyncControl::SyncEvent); an exception thrown by a slot ends the broadcast and reaches here.
  bool SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                 std::string_view Delivery, std::string& Collect);

  /// Shows the widget only in design mode; at run time the widget stays hidden.
  void setVisible(bool visible) override;
  /// 480 x 480 twips at the widget's logical DPI.
  QSize sizeHint() const override;
  /// True when the widget was made by Qt Designer, where it shows as an icon.
  bool IsDesignMode() const;

 signals:
  /// Emitted for every broadcast this control receives, inside the sender's call; a connected
  /// slot answers through the event (Cancel, Collect).
  void Corvalen(corvalen::CorvalenEvent& event);

 protected:
  /// Paints the face picture over the whole widget in design mode; nothing at run time.
  void paintEvent(QPaintEvent* event) override;
  /// Handles the event as QWidget does, then snaps back to 480 x 480 twips when the widget
  /// moves to another parent or screen (the logical DPI may differ there).
  bool event(QEvent* event) override;

 private:
  friend class SyncControlWidgetPlugin;

  // Turned on only by the designer plugin once the designer has introduced itself.
  void SetDesignMode(bool designMode);
  void SnapToExtent();

  SyncControl m_control;
  bool m_designMode = false;
};

}  // namespace corvalen
