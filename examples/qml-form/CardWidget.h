// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <cstdint>

#include "corvalen/sync/SyncControl.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace corvalen {
class SyncControlWidget;
}

// The widget window of the card, speaking the same messages as CardWindow.qml.
class CardWidget : public QWidget {
 public:
  // `id` tells this window's own messages from the others'.
  CardWidget(std::int32_t id, const QString& title, QWidget* parent = nullptr);

  // Changes the card as typing does: the window then has unsaved changes.
  void Edit(const QString& name, const QString& phone);
  void SetUnsaved(bool unsaved);
  // Presses Sync.
  void Sync();
  QString Name() const;
  QString Phone() const;
  bool Unsaved() const;
  QString Status() const;

 private:
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event);

  std::int32_t m_id;
  QLineEdit* m_name;
  QLineEdit* m_phone;
  QCheckBox* m_unsaved;
  QLabel* m_status;
  corvalen::SyncControlWidget* m_control;
};
