// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "corvalen/sync/SyncControl.h"

namespace Ui {
class NoteWindow;
}

// A window that edits the shared note. Sync asks every window first: one with unsaved
// changes vetoes and is named by its title. Then the note is committed to all of them.
class NoteWindow : public QWidget {
  Q_OBJECT

 public:
  // `id` tells this window's own messages from the others'.
  NoteWindow(std::int32_t id, const QString& title, QWidget* parent = nullptr);
  ~NoteWindow() override;

  // Types `text` as the user would: the note then has unsaved changes.
  void Edit(const QString& text);
  // Sets or clears the unsaved mark, as the user does with the check box.
  void SetUnsaved(bool unsaved);
  // Presses Sync.
  void Sync();
  QString Note() const;
  bool Unsaved() const;
  QString Status() const;

 private slots:
  // Named so that the form's connectSlotsByName wires them to the controls of the .ui file.
  void on_SyncControl1_Corvalen(corvalen::CorvalenEvent& event);
  void on_noteEdit_textEdited(const QString& text);
  void on_syncButton_clicked();

 private:
  std::unique_ptr<Ui::NoteWindow> m_ui;
  std::int32_t m_id;
};
