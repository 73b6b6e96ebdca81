// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace corvalen {

// Offers SyncControlWidget to Qt Designer, and to QUiLoader, which creates custom widgets
// through the same interface. Only widgets made after the designer introduced itself
// (initialize with its core) are in design mode; a loader's widgets behave as at run time.
class SyncControlWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  // A plugin that has not met a designer yet.
  explicit SyncControlWidgetPlugin(QObject* parent = nullptr);

  // "corvalen::SyncControlWidget", the class name written into .ui files.
  QString name() const override;
  // "Corvalen", the toolbox group.
  QString group() const override;
  // The toolbox picture.
  QIcon icon() const override;
  // One line for the toolbox's tool tip.
  QString toolTip() const override;
  // What the control does, for "What's This?".
  QString whatsThis() const override;
  // "corvalen/widgets/SyncControlWidget.h", the header uic includes.
  QString includeFile() const override;
  // False: the control holds no other widgets.
  bool isContainer() const override;
  // A new control, in design mode when the designer has initialized the plugin.
  QWidget* createWidget(QWidget* parent) override;
  // True once initialize has been called with a designer's core.
  bool isInitialized() const override;
  // Called by the designer with its core; a null core (no designer) changes nothing.
  void initialize(QDesignerFormEditorInterface* core) override;
  // The form text of a new control: its default object name is SyncControl1.
  QString domXml() const override;

 private:
  bool m_designer = false;
};

}  // namespace corvalen
