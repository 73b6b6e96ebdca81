// SPDX-License-Identifier: MIT
#include "NoteWindow.h"

#include <string>

#include "Messages.h"
#include "ui_NoteWindow.h"

// Edits a shared note and spreads it in two rounds through SyncControl1. A click on the sync
// button broadcasts an ask, which another window with unsaved changes cancels; only an accepted
// ask is followed by the commit that overwrites the other notes. The form's check box itself holds
// the unsaved state.
NoteWindow::NoteWindow(std::int32_t id, const QString& title, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::NoteWindow>()), m_id(id) {
  m_ui->setupUi(this);
  setWindowTitle(title);
}

NoteWindow::~NoteWindow() = default;

void NoteWindow::Edit(const QString& text) {
  // Unlike setText, an insertion is an edit: textEdited marks the note unsaved.
  m_ui->noteEdit->selectAll();
  m_ui->noteEdit->insert(text);
}

void NoteWindow::SetUnsaved(bool unsaved) { m_ui->unsavedCheck->setChecked(unsaved); }

void NoteWindow::Sync() { m_ui->syncButton->click(); }

QString NoteWindow::Note() const { return m_ui->noteEdit->text(); }

bool NoteWindow::Unsaved() const { return m_ui->unsavedCheck->isChecked(); }

QString NoteWindow::Status() const { return m_ui->statusLabel->text(); }

void NoteWindow::on_SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  // Every window receives its own messages too.
  if (event.Msg != messages::kNote || event.Handle == m_id) return;
  if (event.Param1 == messages::kAsk) {
    if (!Unsaved()) return;
    event.Cancel = true;
    event.Collect += windowTitle().toStdString() + "\n";
  } else if (event.Param1 == messages::kCommit) {
    // Unlike an insertion, setText does not emit textEdited, so taking a note does not mark it
    // unsaved.
    m_ui->noteEdit->setText(QString::fromStdString(event.Delivery));
    SetUnsaved(false);
  }
}

void NoteWindow::on_noteEdit_textEdited(const QString& /*text*/) { SetUnsaved(true); }

void NoteWindow::on_syncButton_clicked() {
  // Read once, so that both rounds carry the same text.
  const std::string note = Note().toStdString();
  std::string vetoedBy;
  if (!m_ui->SyncControl1->SyncEvent(m_id, messages::kNote, messages::kAsk, 0, note, vetoedBy)) {
    // Trimming drops the last line break: "Note A\nNote C\n" is shown as "Note A, Note C".
    m_ui->statusLabel->setText(
        tr("Vetoed by: %1")
            .arg(QString::fromStdString(vetoedBy).trimmed().replace('\n', QStringLiteral(", "))));
    return;
  }
  std::string unused;
  m_ui->SyncControl1->SyncEvent(m_id, messages::kNote, messages::kCommit, 0, note, unused);
  // The slot skips this window's own commit, so the mark is cleared here.
  SetUnsaved(false);
  m_ui->statusLabel->setText(tr("Committed to every window"));
}
