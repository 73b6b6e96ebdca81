// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Control.h"

#include <QFont>
#include <QFontMetricsF>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "quillby/toolkit/Screen.h"

namespace quillby::toolkit {

std::int32_t TwipsToPixels(std::int32_t twips, double dpi) {
  return static_cast<std::int32_t>(std::lround(twips * dpi / 1440.0));
}

LayoutScale LayoutScaleOf(const QWidget& window) {
  LayoutScale scale{static_cast<double>(window.logicalDpiX()),
                    static_cast<double>(window.logicalDpiY()), 1};
  // Pixel heights as the font engine gives them, hinting included: a point-size ratio alone
  // falls short where the engine rounds a larger font up.
  const QFont font = window.font();
  QFont design = font;
  design.setPointSizeF(kDesignFontPoints);
  const double designHeight = QFontMetricsF(design, &window).height();
  if (designHeight > 0) {
    scale.font = std::max(1.0, QFontMetricsF(font, &window).height() / designHeight);
  }
  return scale;
}

Control::Control(Screen& parent, std::string name, const Placement& place)
    : m_parent(parent),
      m_name(std::move(name)),
      m_place(place),
      m_tabIndex(parent.m_nextTabIndex++) {
  parent.Register(this);
}

Control::~Control() {
  m_parent.Unregister(this);
  // Only when the screen object itself goes while open; a closing screen has detached us.
  m_links.reset();
  delete m_widget;
}

void Control::Place(const Placement& place) {
  m_place = place;
  ApplyPlace();
}

void Control::TabIndex(std::int32_t value) {
  m_tabIndex = value;
  if (m_widget) m_parent.ApplyTabOrder();
}

void Control::AccessibleName(std::string_view name) {
  m_accessibleName = std::string(name);
  if (m_widget) m_widget->setAccessibleName(QString::fromStdString(m_accessibleName));
}

void Control::Raise(std::function<void()> handler) const {
  if (handler) m_parent.Raise(handler);
}

void Control::Attach(QWidget* window, const LayoutScale& scale) {
  m_scale = scale;
  m_links = std::make_unique<QObject>();
  QWidget* widget = CreateWidget(window);
  widget->setObjectName(QString::fromStdString(m_name));
  m_widget = widget;
  if (!m_accessibleName.empty()) {
    widget->setAccessibleName(QString::fromStdString(m_accessibleName));
  }
  ApplyPlace();
  WidgetMade();
}

void Control::Detach() {
  if (!m_widget) return;
  WidgetGone();
  // The connections go with the control or its next window, not while screens close by the
  // hundred: their handlers do nothing once the control has no widget.
  m_widget = nullptr;  // deleted with its window, once no handler of the screen runs
}

void Control::Rescale(const LayoutScale& scale) {
  m_scale = scale;
  if (!m_widget) return;
  ApplyPlace();
  ScaleChanged();
}

void Control::ApplyPlace() {
  if (!m_widget) return;
  m_widget->setGeometry(m_scale.X(m_place.Left), m_scale.Y(m_place.Top), m_scale.X(m_place.Width),
                        m_scale.Y(m_place.Height));
}

}  // namespace quillby::toolkit
