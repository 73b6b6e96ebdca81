// SPDX-License-Identifier: MIT
#include "CardWidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "corvalen/widgets/SyncControlWidget.h"

namespace {

// The messages of this program, as in CardWindow.qml.
constexpr std::int32_t kMsgCard = 1;
// Param1 carries the phase. Sync sends the ask first and the commit only if the ask succeeds, so a
// veto leaves the boxes of every CardWidget as they were.
constexpr std::int32_t kPhaseAsk = 0;
constexpr std::int32_t kPhaseCommit = 1;

}  // namespace

CardWidget::CardWidget(std::int32_t id, const QString& title, QWidget* parent)
    : QWidget(parent),
      m_id(id),
      m_name(new QLineEdit),
      m_phone(new QLineEdit),
      m_unsaved(new QCheckBox(QStringLiteral("Unsaved"))),
      m_status(new QLabel),
      m_control(new corvalen::SyncControlWidget(this)) {
  // The fields and buttons are created without a parent. Installing the layout on this window
  // makes them its children, so Qt deletes them with it.
  setWindowTitle(title);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Name"), m_name);
  fields->addRow(QStringLiteral("Telephone"), m_phone);
  auto* sync = new QPushButton(QStringLiteral("Sync"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_unsaved);
  buttons->addWidget(sync);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->addWidget(m_status);
  layout->addStretch();
  resize(300, 160);

  // textEdited fires for typing but not for setText, so filling the boxes from a received commit
  // does not mark the card unsaved.
  connect(m_name, &QLineEdit::textEdited, this, [this] { SetUnsaved(true); });
  connect(m_phone, &QLineEdit::textEdited, this, [this] { SetUnsaved(true); });
  connect(sync, &QPushButton::clicked, this, &CardWidget::Sync);
  connect(m_control, &corvalen::SyncControlWidget::Corvalen, this,
          &CardWidget::SyncControl1_Corvalen);
}

// setText emits no textEdited, so the flag has to be set here by hand.
void CardWidget::Edit(const QString& name, const QString& phone) {
  m_name->setText(name);
  m_phone->setText(phone);
  SetUnsaved(true);
}

void CardWidget::SetUnsaved(bool unsaved) { m_unsaved->setChecked(unsaved); }

QString CardWidget::Name() const { return m_name->text(); }

QString CardWidget::Phone() const { return m_phone->text(); }

bool CardWidget::Unsaved() const { return m_unsaved->isChecked(); }

QString CardWidget::Status() const { return m_status->text(); }

void CardWidget::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  // Every window receives its own messages too.
  if (event.Msg != kMsgCard || event.Handle == m_id) return;
  if (event.Param1 == kPhaseAsk) {
    // Returning with the event untouched means this window has no objection.
    if (!Unsaved()) return;
    event.Cancel = true;
    event.Collect += windowTitle().toStdString() + "\n";
  } else if (event.Param1 == kPhaseCommit) {
    // Text that does not parse gives an empty object, and a missing key reads as an empty string,
    // so either one empties the box concerned.
    const QJsonObject card =
        QJsonDocument::fromJson(QByteArray::fromStdString(event.Delivery)).object();
    m_name->setText(card.value(QStringLiteral("name")).toString());
    m_phone->setText(card.value(QStringLiteral("phone")).toString());
    SetUnsaved(false);
  }
}

void CardWidget::Sync() {
  const QJsonObject card{{QStringLiteral("name"), Name()}, {QStringLiteral("phone"), Phone()}};
  const std::string payload = QJsonDocument(card).toJson(QJsonDocument::Compact).toStdString();
  std::string vetoedBy;
  if (!m_control->SyncEvent(m_id, kMsgCard, kPhaseAsk, 0, payload, vetoedBy)) {
    // Trimming drops the last newline and the replacement joins the rest: "A\nB\n" is shown as "A,
    // B".
    m_status->setText(
        QStringLiteral("Vetoed by: %1")
            .arg(QString::fromStdString(vetoedBy).trimmed().replace('\n', QStringLiteral(", "))));
    return;
  }
  std::string unused;
  m_control->SyncEvent(m_id, kMsgCard, kPhaseCommit, 0, payload, unused);
  // The handler skips messages carrying this window's own id, so the commit does not clear the
  // sender's flag and it is cleared here.
  SetUnsaved(false);
  m_status->setText(QStringLiteral("Committed to every window"));
}
