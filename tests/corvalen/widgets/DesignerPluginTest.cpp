// SPDX-License-Identifier: MIT
// The plugin as Qt Designer reads it, and the controls it makes for the designer.
#include <gtest/gtest.h>

#include <QDesignerFormEditorInterface>
#include <QDomDocument>
#include <QImage>
#include <QPluginLoader>
#include <QTest>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/SyncControlWidget.h"

namespace corvalen {
namespace {

// Loads the built plugin anew through its file before each test and keeps it as the interface
// Designer talks to. The tests then read its descriptions, or call initialize and have it make
// controls. QPluginLoader does not unload the library when it is destroyed, so the plugin object,
// with whatever state initialize left in it, can outlive a test when several run in one process.
class DesignerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loader.setFileName(QStringLiteral(CORVALEN_DESIGNER_PLUGIN_FILE));
    QObject* instance = loader.instance();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may use
    // plugin without checking it for null.
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    plugin = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
    ASSERT_NE(plugin, nullptr) << "not a Designer custom widget plugin";
  }

  QPluginLoader loader;
  QDesignerCustomWidgetInterface* plugin = nullptr;
};

TEST_F(DesignerPluginTest, DescribesTheControlAsTheDesignerShowsIt) {
  // The IID is read from the metadata built into the plugin file, not from the instance.
  EXPECT_EQ(loader.metaData().value("IID").toString(),
            "org.qt-project.Qt.QDesignerCustomWidgetInterface");
  EXPECT_EQ(plugin->name(), "corvalen::SyncControlWidget");
  EXPECT_EQ(plugin->group(), "Corvalen");
  EXPECT_EQ(plugin->includeFile(), "corvalen/widgets/SyncControlWidget.h");
  EXPECT_FALSE(plugin->isContainer());
  EXPECT_FALSE(plugin->toolTip().isEmpty());
  EXPECT_GT(plugin->whatsThis().size(), plugin->toolTip().size());

  const QIcon icon = plugin->icon();
  ASSERT_FALSE(icon.isNull());
  // Exactly one size, so the icon holds a single picture, and one that is not square.
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 15)});
  EXPECT_FALSE(icon.pixmap(16, 15).isNull());

  QDomDocument dom;
  ASSERT_TRUE(dom.setContent(plugin->domXml()));
  // A missing element gives a null QDomElement whose attributes are empty, so a wrong document
  // fails the comparisons below instead of crashing.
  const QDomElement widget = dom.documentElement().firstChildElement("widget");
  EXPECT_EQ(widget.attribute("class"), plugin->name());
  EXPECT_EQ(widget.attribute("name"), "SyncControl1");
  EXPECT_EQ(dom.documentElement()
                .firstChildElement("customwidgets")
                .firstChildElement("customwidget")
                .firstChildElement("header")
                .text(),
            plugin->includeFile());
}

TEST_F(DesignerPluginTest, WithoutADesignerItsControlsBehaveAsAtRunTime) {
  plugin->initialize(nullptr);  // what a program that is no designer may do
  EXPECT_FALSE(plugin->isInitialized());
  QWidget form;
  auto* control = qobject_cast<SyncControlWidget*>(plugin->createWidget(&form));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(SyncControl::LiveInstances(), 1);
  form.show();
  // Waiting until the form is on screen gives the visibility check its meaning: before that, a
  // child would be invisible in any case.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(control->IsDesignMode());
  EXPECT_FALSE(control->isVisible());
}

TEST_F(DesignerPluginTest, InTheDesignerTheControlIsShownWithItsFace) {
  // A bare interface object is enough here, as the test needs no more than a non-null form editor
  // to hand over.
  QDesignerFormEditorInterface core;
  plugin->initialize(&core);
  EXPECT_TRUE(plugin->isInitialized());

  QWidget form;
  form.resize(200, 200);
  auto* control = qobject_cast<SyncControlWidget*>(plugin->createWidget(&form));
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->IsDesignMode());
  control->resize(120, 90);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(control->isVisible()) << "shown with its form, as the designer shows a form";
  EXPECT_EQ(control->size(), control->sizeHint()) << "a designer's resize snaps back too";

  const QImage face(":/corvalen/widgets/pictures/face.png");
  ASSERT_EQ(face.size(), QSize(32, 32));
  // QImage equality compares the format as well as the pixels, so the grabbed picture is first
  // brought to the format of the file.
  const QImage painted = control->grab().toImage().convertToFormat(face.format());
  // The grabbed size follows the screen's resolution. Where it is not 32 by 32, the expected
  // picture is the face stretched smoothly to the grabbed size.
  if (painted.size() == face.size()) {
    EXPECT_EQ(painted, face) << "the face picture, pixel for pixel";
  } else {
    EXPECT_EQ(painted,
              face.scaled(painted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }

  control->hide();
  EXPECT_FALSE(control->isVisible()) << "the designer may hide it as any widget";
  control->show();
  EXPECT_TRUE(control->isVisible());

  QWidget* alone = plugin->createWidget(nullptr);  // e.g. a picture to drag
  EXPECT_FALSE(alone->isVisible()) << "no window of its own unless asked";
  // Without a parent no form deletes this control, so the test has to.
  delete alone;
}

}  // namespace
}  // namespace corvalen
