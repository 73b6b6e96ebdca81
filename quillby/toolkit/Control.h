// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QObject;
class QWidget;

namespace quillby::toolkit {

class Screen;
template <class T>
class ControlArray;

// Where a control sits on its screen: twips (1/1440 inch) from the top-left corner of the
// client area, converted to pixels at the screen's layout scale (LayoutScale below) when the
// window is made and whenever its font changes.
struct Placement {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Pixels for a length in twips at `dpi` logical dots per inch, rounded to the nearest.
std::int32_t TwipsToPixels(std::int32_t twips, double dpi);

// The font size, in points, the screens' layouts are designed for.
inline constexpr double kDesignFontPoints = 9;

// How a screen's twips become pixels: at the logical DPI of its window, grown by `font`, the
// desktop font's pixel height over the design font's (1 for a desktop font of 9 points or
// less), so that the texts fit at every desktop font as they do at the design's.
struct LayoutScale {
  double dpiX = 96;
  double dpiY = 96;
  double font = 1;

  // Pixels for a width or left position, and for a height or top position, in twips.
  std::int32_t X(std::int32_t twips) const { return TwipsToPixels(twips, dpiX * font); }
  std::int32_t Y(std::int32_t twips) const { return TwipsToPixels(twips, dpiY * font); }
};

// The scale of a window's layout: its logical DPI and the growth of its font over the same
// font at kDesignFontPoints.
LayoutScale LayoutScaleOf(const QWidget& window);

// One control of a screen. A control is a member of its screen and lives as long as the
// screen object; its widget exists only while the screen is open and is made from the
// control's properties, which keep their values across a close. Events run only while the
// screen is open. Not copyable, not movable.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control's name, e.g. "Text0"; an element of a control array is named "Command1(0)".
  const std::string& Name() const { return m_name; }
  // The screen the control belongs to.
  Screen& Parent() const { return m_parent; }
  // The index within its control array, or -1 for a control that is not in one.
  std::int16_t Index() const { return m_index; }

  // Position and size in twips.
  const Placement& Place() const { return m_place; }
  void Place(const Placement& place);

  // Focus order: ascending tab index among the controls that take focus. Controls start
  // with their order of creation.
  std::int32_t TabIndex() const { return m_tabIndex; }
  void TabIndex(std::int32_t value);

  // The name assistive technologies read out for the control; empty leaves Qt's own (a
  // button's caption, nothing for a text box). It changes nothing on the screen.
  const std::string& AccessibleName() const { return m_accessibleName; }
  void AccessibleName(std::string_view name);

  // The widget while the screen is open, else null (tests drive controls through it).
  QWidget* Widget() const { return m_widget; }

 protected:
  Control(Screen& parent, std::string name, const Placement& place);

  // Runs an event handler of the screen through the toolkit boundary: nothing runs while
  // the screen is closed, and an error the handler raises becomes a message box.
  void Raise(std::function<void()> handler) const;

  // The context of the widget's signal connections: connections made with it end when the
  // widget is dropped, so a dropped widget never calls back into its control.
  QObject* Links() const { return m_links.get(); }
  // The scale of the screen's layout (96 DPI and the design font until it opens).
  const LayoutScale& Scale() const { return m_scale; }

 private:
  friend class Screen;
  template <class T>
  friend class ControlArray;

  // Makes the widget from the control's properties, as a child of the screen's window.
  virtual QWidget* CreateWidget(QWidget* window) = 0;
  // Whether the control takes part in the focus order.
  virtual bool TakesFocus() const { return true; }
  // Called once the widget is in place, to bring it in line with state kept elsewhere.
  virtual void WidgetMade() {}
  // Called once every control of the screen has its widget, to link it to other controls.
  virtual void WindowMade() {}
  // Called when the window goes: the widget is about to be deleted by the screen.
  virtual void WidgetGone() {}
  // Called when the screen's layout scale changed while the widget is in place.
  virtual void ScaleChanged() {}

  void Attach(QWidget* widget, const LayoutScale& scale);
  void Detach();
  void Rescale(const LayoutScale& scale);
  void ApplyPlace();

  Screen& m_parent;
  std::string m_name;
  Placement m_place;
  std::int16_t m_index = -1;
  std::int32_t m_tabIndex;
  std::string m_accessibleName;
  QWidget* m_widget = nullptr;
  std::unique_ptr<QObject> m_links;
  LayoutScale m_scale;
};

}  // namespace quillby::toolkit
