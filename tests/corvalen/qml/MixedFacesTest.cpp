// SPDX-License-Identifier: MIT
// QML controls, widget controls and plain SyncControls on one thread share every broadcast,
// also while handlers delete controls and windows synchronously.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>

#include "corvalen/qml/CorvalenEvent.h"
#include "corvalen/qml/SyncControl.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/SyncControlWidget.h"

namespace corvalen {
namespace {

// What a scene's handler calls to delete another object at once, as C++ code of a program may;
// QML's own destroy() waits for the event loop. (Qt does not support deleting the object whose
// QML handler is running.)
class Reaper : public QObject {
  Q_OBJECT

 public:
  // Runs the destructor before returning to the QML handler, so the rest of that broadcast meets a
  // control that is already gone. The scene uses it only on b from a's handler, never on the
  // control whose handler is running.
  Q_INVOKABLE void deleteNow(QObject* object) { delete object; }
};

// Two QML controls, a and b, that append their names; a's handler does what `mode` says. A
// window holding a control of its own is made on request.
constexpr char kScene[] = R"(
import QtQuick
import Corvalen

Item {
    id: root
    property string cancelling
    property string mode
    property Window window: null
    property SyncControl a: controlA
    property SyncControl b: controlB

    // Children are made in the order written, so broadcasts reach a before b.
    SyncControl {
        id: controlA
        onCorvalen: (event) => {
            event.collect += "qmlA;";
            if (root.cancelling === "qmlA") event.cancel = true;
            if (root.mode === "destroy own") root.a.destroy();
            else if (root.mode === "delete next") reaper.deleteNow(root.b);
            else if (root.mode === "open window") root.openWindow();
            else return;
            event.collect += "then;";
        }
    }
    SyncControl {
        id: controlB
        onCorvalen: (event) => {
            event.collect += "qmlB;";
            if (root.cancelling === "qmlB") event.cancel = true;
        }
    }
    Component {
        id: windowComponent
        Window {
            id: window
            property alias control: windowControl
            SyncControl {
                id: windowControl
                onCorvalen: (event) => {
                    event.collect += "window;";
                    if (root.mode !== "window closes itself") return;
                    window.close();
                    window.destroy();
                    event.collect += "closed;";
                }
            }
        }
    }

    function openWindow() {
        window = windowComponent.createObject(null);
        window.show();
    }

    // Sends from a or from the window's control; the verdict and the answer as "true|...",
    // or the error raised.
    function send(from, collect) {
        const control = from === "window" ? window.control : a;
        try {
            const result = control.syncEvent(1, 2, 3, 4, "payload", collect);
            return result.accepted + "|" + result.collect;
        } catch (error) {
            return "error|" + error.message;
        }
    }
}
)";

class MixedFacesTest : public ::testing::Test {
 protected:
  // Qt needs the graphics API chosen before the first QQuickWindow is made, hence once for the
  // suite and not in SetUp. Software rendering needs no GPU.
  static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

  void SetUp() override {
    // A control left over from an earlier test would hear these broadcasts too and could change
    // the expected texts and verdicts.
    ASSERT_EQ(SyncControl::LiveInstances(), 0);
    // Created in this order, so broadcasts reach them in this order.
    plain = std::make_unique<SyncControl>([this](CorvalenEvent& e) {
      e.Collect += "plain;";
      if (cancelling == "plain") e.Cancel = true;
    });
    engine.rootContext()->setContextProperty(QStringLiteral("reaper"), &reaper);
    QQmlComponent component(&engine);
    // The scene is compiled from the text above; the URL serves as its base address and as the
    // name in error messages.
    component.setData(kScene, QUrl(QStringLiteral("file:///MixedFacesTest/Scene.qml")));
    // The caller owns what create() returns, so the unique_ptr deletes the whole scene, including
    // a and b.
    scene.reset(component.create());
    ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
    widget = std::make_unique<SyncControlWidget>();
    // The widget is also the receiver context, so the connection ends with it. The name is
    // appended before onWidget runs, so "widget;" appears even if onWidget deletes something.
    QObject::connect(widget.get(), &SyncControlWidget::Corvalen, widget.get(),
                     [this](CorvalenEvent& e) {
                       e.Collect += "widget;";
                       if (cancelling == "widget") e.Cancel = true;
                       if (onWidget) onWidget(e);
                     });
  }

  // Also called by a test in mid-run to rebuild the fixture, so it must leave everything ready for
  // another SetUp. Garbage is collected before the count so that objects held only by the
  // JavaScript engine do not linger.
  void TearDown() override {
    widget.reset();
    scene.reset();
    plain.reset();
    engine.collectGarbage();
    EXPECT_EQ(SyncControl::LiveInstances(), 0);
  }

  // Reads the scene's property on each call, so the pointer is valid only while that control
  // lives; don't keep it across a broadcast that may delete it.
  qml::SyncControl* Qml(const char* name) const {
    return scene->property(name).value<qml::SyncControl*>();
  }

  // The name has to reach both sides: the C++ receivers read the member, the QML handlers read the
  // scene's property. Only the face with that name cancels; an empty name means none does.
  void SetCancelling(const std::string& face) {
    cancelling = face;
    scene->setProperty("cancelling", QString::fromStdString(face));
  }

  std::string SendFromQml() {
    QVariant result;
    // A QML function without type annotations is invoked with QVariant arguments and a QVariant
    // result, so even the plain texts are wrapped.
    EXPECT_TRUE(QMetaObject::invokeMethod(scene.get(), "send", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("a")),
                                          Q_ARG(QVariant, QString())));
    return result.toString().toStdString();
  }

  // Sends the same values as the scene's send() and formats the answer alike, such as
  // "true|plain;qmlA;", so one expected text serves all senders. A name other than "qml" or
  // "widget" sends from the plain control.
  std::string SendFrom(const std::string& face) {
    if (face == "qml") return SendFromQml();
    std::string collect;
    const bool accepted = face == "widget" ? widget->SyncEvent(1, 2, 3, 4, "payload", collect)
                                           : plain->SyncEvent(1, 2, 3, 4, "payload", collect);
    return (accepted ? "true|" : "false|") + collect;
  }

  // Members are destroyed in reverse order, so the engine, declared first, outlives the scene and
  // the widget even if TearDown did not run to its end.
  QQmlEngine engine;
  Reaper reaper;
  std::string cancelling;
  std::function<void(CorvalenEvent&)> onWidget;
  std::unique_ptr<SyncControl> plain;
  std::unique_ptr<QObject> scene;
  std::unique_ptr<SyncControlWidget> widget;
};

TEST_F(MixedFacesTest, EveryFaceHearsEverySenderAndAnyFaceVetoes) {
  // The collected text is the same in each row because a veto does not stop delivery: when plain,
  // the first one reached, cancels, the other three still append and only the verdict turns false.
  // The sender hears its own broadcast as well.
  const struct {
    std::string sender, canceller, expected;
  } rows[] = {
      {"qml", "", "true|plain;qmlA;qmlB;widget;"},
      {"widget", "", "true|plain;qmlA;qmlB;widget;"},
      {"plain", "", "true|plain;qmlA;qmlB;widget;"},
      {"qml", "widget", "false|plain;qmlA;qmlB;widget;"},
      {"qml", "plain", "false|plain;qmlA;qmlB;widget;"},
      {"widget", "qmlB", "false|plain;qmlA;qmlB;widget;"},
      {"plain", "qmlA", "false|plain;qmlA;qmlB;widget;"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sender + " sends, " + row.canceller + " cancels");
    SetCancelling(row.canceller);
    EXPECT_EQ(SendFrom(row.sender), row.expected);
  }
}

TEST_F(MixedFacesTest, QmlSeesTheValuesAndAnswersTheWidgetSender) {
  // Becomes null when the event object is deleted, which lets the test tell an event that has
  // merely expired from one that is freed.
  QPointer<qml::CorvalenEvent> kept;
  // This connection comes after the scene's own onCorvalen handler and so runs second, which is
  // why "qmlB;" is already in the text it sees.
  QObject::connect(Qml("b"), &qml::SyncControl::corvalen, Qml("b"), [&](qml::CorvalenEvent* event) {
    EXPECT_EQ(event->handle(), -5);
    EXPECT_EQ(event->msg(), 6);
    EXPECT_EQ(event->param1(), 7);
    EXPECT_EQ(event->pram2(), 8);
    EXPECT_EQ(event->delivery(), QStringLiteral("名刺"));
    EXPECT_EQ(event->collect(), QStringLiteral("前;plain;qmlA;qmlB;"));
    EXPECT_TRUE(event->isValid());
    // This is the only cancel in the test, so the false verdict at the widget shows that a QML
    // event's answer gets back to a C++ sender.
    event->setCancel(true);
    kept = event;
  });
  std::string collect = "前;";
  EXPECT_FALSE(widget->SyncEvent(-5, 6, 7, 8, "名刺", collect));
  EXPECT_EQ(collect, "前;plain;qmlA;qmlB;widget;");
  ASSERT_FALSE(kept.isNull()) << "the engine frees the event only when it collects garbage";
  // Read from C++ afterwards, it gives defaults and leaves the engine without a pending error.
  EXPECT_FALSE(kept->isValid());
  EXPECT_EQ(kept->msg(), 0);
  EXPECT_EQ(kept->collect(), QString());
  // The broadcast is over, so the write must be ignored and cancel() stays false, although it was
  // set to true during delivery.
  kept->setCancel(true);
  EXPECT_FALSE(kept->cancel());
  EXPECT_EQ(engine.evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

TEST_F(MixedFacesTest, QmlHandlersDeleteAndMakeControlsDuringDelivery) {
  const struct {
    const char* mode;
    // The first text is the broadcast during which a's handler acts on the mode; the second is the
    // one after, with the mode cleared, and shows which controls are left.
    std::string expected, again;
  } rows[] = {
      // Destroyed from its own handler, the control finishes it and its answer counts; it is
      // gone by the next broadcast.
      {"destroy own", "true|plain;qmlA;then;qmlB;widget;", "true|plain;qmlB;widget;"},
      // One not yet reached gives no answer.
      {"delete next", "false|plain;qmlA;then;widget;", "true|plain;qmlA;widget;"},
      // A window made during the broadcast misses it; the next one reaches it.
      {"open window", "true|plain;qmlA;then;qmlB;widget;", "true|plain;qmlA;qmlB;widget;window;"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    // The first row uses the fixture as gtest set it up. Later rows rebuild it, since the row
    // before has destroyed or added controls.
    if (&row != rows) {
      TearDown();
      SetUp();
    }
    scene->setProperty("mode", QString::fromLatin1(row.mode));
    // In "delete next" no handler cancels: b was due to be reached and is gone, and that missing
    // answer alone makes the verdict false. In the second broadcast b is no longer expected, so
    // the verdict is true again.
    EXPECT_EQ(SendFrom("widget"), row.expected);
    // QML's destroy() only schedules the deletion, and no event loop runs here. Naming the
    // DeferredDelete type makes Qt carry it out now, before the second broadcast.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scene->setProperty("mode", QString());
    EXPECT_EQ(SendFrom("widget"), row.again);
    // The window was created without a parent, so deleting the scene would not remove it, and its
    // control would still be counted in TearDown. In the other modes the pointer is null and
    // delete does nothing.
    delete scene->property("window").value<QObject*>();
  }
}

TEST_F(MixedFacesTest, AQmlWindowClosesAndDestroysItselfInItsHandler) {
  ASSERT_TRUE(QMetaObject::invokeMethod(scene.get(), "openWindow"));
  QPointer<QObject> window = scene->property("window").value<QObject*>();
  ASSERT_FALSE(window.isNull());
  scene->setProperty("mode", QStringLiteral("window closes itself"));
  // "closed;" is still appended because destroy() waits, so the handler runs to its end. The
  // window comes last since its control was made after the widget.
  EXPECT_EQ(SendFrom("widget"), "true|plain;qmlA;qmlB;widget;window;closed;");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(SendFrom("plain"), "true|plain;qmlA;qmlB;widget;");
}

TEST_F(MixedFacesTest, AWidgetDeletesTheWindowOfTheQmlSenderDuringItsCall) {
  ASSERT_TRUE(QMetaObject::invokeMethod(scene.get(), "openWindow"));
  QPointer<QObject> window = scene->property("window").value<QObject*>();
  // Runs while the window's own control is still inside syncEvent, so the sender is destroyed
  // beneath its call. The window's handler is not running at that moment: its control comes after
  // the widget in the order.
  onWidget = [&](CorvalenEvent&) { delete window.data(); };
  QVariant result;
  ASSERT_TRUE(QMetaObject::invokeMethod(scene.get(), "send", Q_RETURN_ARG(QVariant, result),
                                        Q_ARG(QVariant, QStringLiteral("window")),
                                        Q_ARG(QVariant, QString())));
  // The sender itself was one of the controls live at the start and gave no answer.
  EXPECT_EQ(result.toString().toStdString(), "false|plain;qmlA;qmlB;widget;");
  EXPECT_TRUE(window.isNull());
}

TEST_F(MixedFacesTest, AnExceptionOfACppReceiverBecomesAnErrorOfTheQmlSender) {
  // The exception leaves a C++ slot while the sender is JavaScript, so it has to arrive as a
  // script error. The scene's send() catches that and returns it as "error|" and the message.
  onWidget = [](CorvalenEvent&) { throw std::runtime_error("the widget's slot failed"); };
  EXPECT_EQ(SendFromQml(),
            "error|SyncControl.syncEvent: a receiver failed: the widget's slot failed");
  // With the throwing receiver cleared, a normal broadcast must work again, so the failed one left
  // no broken state behind.
  onWidget = nullptr;
  EXPECT_EQ(SendFromQml(), "true|plain;qmlA;qmlB;widget;");
}

}  // namespace
}  // namespace corvalen

#include "MixedFacesTest.moc"
