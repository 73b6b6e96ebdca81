// SPDX-License-Identifier: MIT
#include "ViewerWindow.h"

#include "Messages.h"
#include "ui_ViewerWindow.h"

// Mirrors the shared note in a label: the slot copies Delivery on a commit and ignores other
// messages, so a note still being asked about is not shown.
ViewerWindow::ViewerWindow(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ViewerWindow>()) {
  m_ui->setupUi(this);
}

ViewerWindow::~ViewerWindow() = default;

QString ViewerWindow::Note() const { return m_ui->noteLabel->text(); }

void ViewerWindow::on_SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  if (event.Msg == messages::kNote && event.Param1 == messages::kCommit) {
    m_ui->noteLabel->setText(QString::fromStdString(event.Delivery));
  }
}
