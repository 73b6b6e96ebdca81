// SPDX-License-Identifier: MIT
// Forms loaded at run time with QUiLoader, which makes the controls through the plugin.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>
#include <QUiLoader>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/SyncControlWidget.h"

namespace corvalen {
namespace {

// Three controls in .ui order: one placed with a large geometry, two in a layout.
constexpr char kForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
  <widget class="corvalen::SyncControlWidget" name="SyncControl1">
   <property name="geometry"><rect><x>10</x><y>20</y><width>250</width><height>120</height></rect></property>
  </widget>
  <widget class="QWidget" name="panel">
   <property name="geometry"><rect><x>0</x><y>150</y><width>400</width><height>150</height></rect></property>
   <layout class="QVBoxLayout" name="column">
    <item><widget class="corvalen::SyncControlWidget" name="SyncControl2"/></item>
    <item><widget class="corvalen::SyncControlWidget" name="SyncControl3"/></item>
   </layout>
  </widget>
 </widget>
 <customwidgets>
  <customwidget>
   <class>corvalen::SyncControlWidget</class>
   <extends>QWidget</extends>
   <header>corvalen/widgets/SyncControlWidget.h</header>
  </customwidget>
 </customwidgets>
</ui>
)";

// Builds the form from kForm with the plugin under test as the one plugin folder searched, so that
// a copy installed elsewhere cannot be picked up. The form is loaded without a parent and belongs
// to the caller. A failed load gives null.
std::unique_ptr<QWidget> LoadForm() {
  QUiLoader loader;
  loader.clearPluginPaths();
  loader.addPluginPath(QStringLiteral(CORVALEN_DESIGNER_PLUGIN_DIR));
  // QBuffer reads from this array without taking it over, so the array must outlive the buffer.
  QByteArray text(kForm);
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  std::unique_ptr<QWidget> form(loader.load(&buffer));
  // ASSERT_TRUE returns without a value and so cannot be used in a function with a result. The
  // failure is noted here, and SetUp stops the test on the null form.
  EXPECT_TRUE(form) << loader.errorString().toStdString();
  return form;
}

// Loads a fresh form for each test and collects its controls in .ui order, so controls[0] is the
// placed one and controls[1] and controls[2] are in the layout. The form owns them, and the
// pointers in controls are invalid once TearDown has deleted it.
class UiLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SyncControl::LiveInstances(), 0);
    form = LoadForm();
    ASSERT_TRUE(form);
    for (const char* name : {"SyncControl1", "SyncControl2", "SyncControl3"}) {
      auto* control = form->findChild<SyncControlWidget*>(name);
      // When QUiLoader cannot make a custom widget it falls back to the class named in extends,
      // here a plain QWidget. The form would then still load, and this search by type is what
      // notices.
      ASSERT_NE(control, nullptr) << name << " was not made as a SyncControlWidget";
      controls.push_back(control);
    }
  }
  void TearDown() override {
    form.reset();
    EXPECT_EQ(SyncControl::LiveInstances(), 0);
  }

  std::unique_ptr<QWidget> form;
  std::vector<SyncControlWidget*> controls;
};

TEST_F(UiLoaderTest, TheLoaderKnowsTheControlFromThePlugin) {
  QUiLoader loader;
  loader.clearPluginPaths();
  loader.addPluginPath(QStringLiteral(CORVALEN_DESIGNER_PLUGIN_DIR));
  EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("corvalen::SyncControlWidget")));
  // The three belong to the fixture's form: asking a loader for its list of widgets makes no
  // further control.
  EXPECT_EQ(SyncControl::LiveInstances(), 3);
}

TEST_F(UiLoaderTest, BroadcastReachesEveryControlOfTheFormInOrderWithVetoAndSharedAnswer) {
  std::vector<std::string> reached;
  for (SyncControlWidget* control : controls) {
    // The slots refer to the local variable reached and stay connected until TearDown deletes the
    // form, so nothing may broadcast after the test body ends.
    QObject::connect(control, &SyncControlWidget::Corvalen, control,
                     [control, &reached](CorvalenEvent& e) {
                       const std::string name = control->objectName().toStdString();
                       reached.push_back(name);
                       e.Collect += name + "\r\n";
                       // One control out of three vetoes, and just for message 2, so the first
                       // broadcast below passes and the second does not.
                       if (e.Msg == 2 && name == "SyncControl2") e.Cancel = true;
                     });
  }
  std::string collect;
  // Sent from the last control, so an order that began with the sender would show.
  EXPECT_TRUE(controls[2]->SyncEvent(3, 1, 0, 0, "ask", collect));
  EXPECT_EQ(reached, (std::vector<std::string>{"SyncControl1", "SyncControl2", "SyncControl3"}))
      << "the sender's own control included, in the order the form made them";
  EXPECT_EQ(collect, "SyncControl1\r\nSyncControl2\r\nSyncControl3\r\n");

  reached.clear();
  // Answers are appended to what the caller passes in, so the old ones would otherwise stand in
  // front of the new.
  collect.clear();
  EXPECT_FALSE(controls[0]->SyncEvent(1, 2, 0, 0, "commit", collect)) << "SyncControl2 vetoed";
  EXPECT_EQ(reached.size(), 3u) << "a veto does not stop the broadcast";
  EXPECT_EQ(collect, "SyncControl1\r\nSyncControl2\r\nSyncControl3\r\n");
}

TEST_F(UiLoaderTest, ControlsOfALoadedFormAreInvisibleAndOfFixedSize) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // 32 by 32 pixels at 96 dpi, against the 250 by 120 that the .ui file asks for SyncControl1.
  const QSize extent(static_cast<int>(std::lround(480.0 * controls[0]->logicalDpiX() / 1440.0)),
                     static_cast<int>(std::lround(480.0 * controls[0]->logicalDpiY() / 1440.0)));
  for (SyncControlWidget* control : controls) {
    EXPECT_FALSE(control->IsDesignMode()) << "a loader is no designer";
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(control->size(), extent) << control->objectName().toStdString();
  }
  EXPECT_EQ(controls[0]->pos(), QPoint(10, 20)) << "the .ui geometry keeps its place";
}

}  // namespace
}  // namespace corvalen
