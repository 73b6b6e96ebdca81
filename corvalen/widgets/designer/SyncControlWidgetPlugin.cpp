// SPDX-License-Identifier: MIT
#include "corvalen/widgets/designer/SyncControlWidgetPlugin.h"

#include <QIcon>

#include "corvalen/widgets/SyncControlWidget.h"

namespace corvalen {

// Describes the broadcast widget to a form designer or a form loader and makes instances of it on
// request. The only state is m_designer: initialize sets it when given a core, and createWidget
// reads it to choose between a design-time widget and a hidden run-time one. A host must therefore
// call initialize before createWidget for design mode to take hold; widgets made earlier are not
// switched afterwards.
SyncControlWidgetPlugin::SyncControlWidgetPlugin(QObject* parent) : QObject(parent) {}

// The form text in domXml names the same class, so a rename has to change both.
QString SyncControlWidgetPlugin::name() const {
  return QStringLiteral("corvalen::SyncControlWidget");
}

QString SyncControlWidgetPlugin::group() const { return QStringLiteral("Corvalen"); }

QIcon SyncControlWidgetPlugin::icon() const {
  return QIcon(QStringLiteral(":/corvalen/widgets/designer/pictures/toolbox.png"));
}

QString SyncControlWidgetPlugin::toolTip() const {
  return QStringLiteral(
      "Synchronous broadcast to every window of the thread (invisible at run "
      "time)");
}

QString SyncControlWidgetPlugin::whatsThis() const {
  return QStringLiteral(
      "Put one SyncControlWidget on every window that must stay in step with the others. "
      "SyncEvent delivers a message to every live control on the thread, the caller's own "
      "included, before it returns; each control emits Corvalen, whose slot may set Cancel to "
      "veto or append an answer to the shared Collect text. SyncEvent returns true when every "
      "control answered and none cancelled. The control is invisible at run time.");
}

QString SyncControlWidgetPlugin::includeFile() const {
  return QStringLiteral("corvalen/widgets/SyncControlWidget.h");
}

bool SyncControlWidgetPlugin::isContainer() const { return false; }

QWidget* SyncControlWidgetPlugin::createWidget(QWidget* parent) {
  auto* widget = new SyncControlWidget(parent);
  // SetDesignMode shows the widget at once only when it has a parent; one made with a null parent
  // stays hidden until it is shown explicitly.
  if (m_designer) widget->SetDesignMode(true);
  return widget;
}

bool SyncControlWidgetPlugin::isInitialized() const { return m_designer; }

void SyncControlWidgetPlugin::initialize(QDesignerFormEditorInterface* core) {
  // QUiLoader never passes a core, so a null one means "no designer here".
  if (core != nullptr) m_designer = true;
}

QString SyncControlWidgetPlugin::domXml() const {
  // The header element repeats includeFile: keep the two equal.
  return QStringLiteral(
      "<ui language=\"c++\">\n"
      " <widget class=\"corvalen::SyncControlWidget\" name=\"SyncControl1\"/>\n"
      " <customwidgets>\n"
      "  <customwidget>\n"
      "   <class>corvalen::SyncControlWidget</class>\n"
      "   <extends>QWidget</extends>\n"
      "   <header>corvalen/widgets/SyncControlWidget.h</header>\n"
      "  </customwidget>\n"
      " </customwidgets>\n"
      "</ui>\n");
}

}  // namespace corvalen
