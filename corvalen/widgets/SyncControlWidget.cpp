// SPDX-License-Identifier: MIT
#include "corvalen/widgets/SyncControlWidget.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace corvalen {

namespace {

constexpr double kTwipsPerInch = 1440.0;

int PixelsToTwips(int pixels, int dpi) {
  return dpi <= 0 ? 0 : static_cast<int>(std::lround(pixels * kTwipsPerInch / dpi));
}

int TwipsToPixels(int twips, int dpi) {
  return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / kTwipsPerInch));
}

}  // namespace

SyncControlWidget::SyncControlWidget(QWidget* parent)
    // The handler touches nothing of the widget after the emission: a slot may delete it.
    : QWidget(parent), m_control([this](CorvalenEvent& event) { emit Corvalen(event); }) {
  SnapToExtent();
  // Explicitly hidden, so showing the form does not show it either.
  QWidget::setVisible(false);
}

SyncControlWidget::~SyncControlWidget() = default;

bool SyncControlWidget::SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1,
                                  std::int32_t Pram2, std::string_view Delivery,
                                  std::string& Collect) {
  return m_control.SyncEvent(pHandle, Msg, Param1, Pram2, Delivery, Collect);
}

void SyncControlWidget::setVisible(bool visible) { QWidget::setVisible(visible && m_designMode); }

QSize SyncControlWidget::sizeHint() const {
  // The control's own extent, so the widget never disagrees with it.
  return {TwipsToPixels(m_control.Width(), logicalDpiX()),
          TwipsToPixels(m_control.Height(), logicalDpiY())};
}

bool SyncControlWidget::IsDesignMode() const { return m_designMode; }

void SyncControlWidget::SetDesignMode(bool designMode) {
  m_designMode = designMode;
  // Undoes the explicit hide of the constructor, so the control shows with its form; a
  // control without a form shows only when asked.
  if (!designMode || parentWidget() != nullptr) QWidget::setVisible(designMode);
  update();
}

void SyncControlWidget::SnapToExtent() {
  // The control is told of the size it is given and answers with its own.
  m_control.Resize(PixelsToTwips(width(), logicalDpiX()), PixelsToTwips(height(), logicalDpiY()));
  // A fixed size holds also while the widget is hidden, when it gets no resize events.
  setFixedSize(sizeHint());
}

void SyncControlWidget::paintEvent(QPaintEvent* /*event*/) {
  if (!m_designMode) return;
  // QPixmap keeps pictures it loaded by name in its cache.
  const QPixmap face(QStringLiteral(":/corvalen/widgets/pictures/face.png"));
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), face);
}

bool SyncControlWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The logical DPI is that of the screen the top-level window is on.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::ScreenChangeInternal) {
    SnapToExtent();
  }
  return handled;
}

}  // namespace corvalen
