// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <memory>

#include "corvalen/sync/SyncControl.h"

namespace Ui {
class ViewerWindow;
}

// A window that shows the last note committed by any other window; it never vetoes.
class ViewerWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerWindow(QWidget* parent = nullptr);
  ~ViewerWindow() override;

  QString Note() const;

 private slots:
  void on_SyncControl1_Corvalen(corvalen::CorvalenEvent& event);

 private:
  std::unique_ptr<Ui::ViewerWindow> m_ui;
};
