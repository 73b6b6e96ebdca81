// SPDX-License-Identifier: MIT
#include "tests/quillby/support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <ostream>

namespace quillby::test {

namespace {
// Lets tests drive toolkit windows without a person at the screen, by recording message boxes and
// events, running the Qt event loop and sending clicks and keys. SetApplication has to run before
// App, which dereferences the pointer kept here. A WhenModal has to exist before the call that
// opens a modal window, because that call blocks in a loop of its own and only the timer can act
// inside it.
toolkit::Application* g_app = nullptr;
}  // namespace

// Stores the address only, so the application must outlive each use of App.
void SetApplication(toolkit::Application& app) { g_app = &app; }
toolkit::Application& App() { return *g_app; }

// Installs a presenter that notes each box and answers Ok at once, so the code under test does not
// block. The lambda captures this, which ties the recorder to its address while installed.
MsgBoxRecorder::MsgBoxRecorder()
    : m_previous(toolkit::SetMsgBoxPresenter(
          [this](const std::string& prompt, toolkit::MsgBoxStyle style, const std::string& title) {
            boxes.push_back(ShownBox{prompt, style, title});
            return toolkit::MsgBoxResult::Ok;
          })) {}

// Puts back the presenter found at construction. Nested recorders must therefore end in reverse
// order, or the lambda of a destroyed one is installed again.
MsgBoxRecorder::~MsgBoxRecorder() { toolkit::SetMsgBoxPresenter(std::move(m_previous)); }

Probe::Probe()
    : m_control([this](corvalen::CorvalenEvent& event) {
        // Copied before answer runs, so the record shows the event as it arrived, whatever answer
        // then changes in it.
        messages.push_back(
            Message{event.Handle, event.Msg, event.Param1, event.Pram2, event.Delivery});
        received.push_back(event.Msg);
        if (answer) answer(event);
      }) {}

bool Probe::Send(std::int32_t Msg, std::int32_t Param1, const std::string& Delivery,
                 std::string& Collect, std::int32_t Handle) {
  return m_control.SyncEvent(Handle, Msg, Param1, 0, Delivery, Collect);
}

bool Probe::Send(std::int32_t Msg, std::int32_t Param1, const std::string& Delivery) {
  std::string collect;
  return Send(Msg, Param1, Delivery, collect);
}

bool Probe::Send(std::int32_t Msg, std::string& Collect) { return Send(Msg, 0, "", Collect); }

bool Probe::Send(std::int32_t Msg) { return Send(Msg, 0, ""); }

std::vector<Message> Probe::Of(std::int32_t Msg) const {
  std::vector<Message> result;
  for (const Message& message : messages) {
    if (message.Msg == Msg) result.push_back(message);
  }
  return result;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents leaves deferred deletions alone, so objects released with deleteLater would
    // otherwise stay alive during the wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Asks once more, so a condition met in the last round counts even when the time is up. The
  // predicate runs repeatedly and should have no side effects.
  return done();
}

void ProcessEvents() {
  // Handling one round can post work for the next; longer chains need WaitUntil.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

struct WhenModal::Impl {
  QTimer poll;
  QElapsedTimer sinceAction;
  bool ran = false;
  bool timedOut = false;
};

WhenModal::WhenModal(std::function<void(QWidget*)> action, int timeoutMs)
    : m_impl(std::make_unique<Impl>()) {
  // Polls whenever the loop is idle: a modal loop that has just started is acted on at once.
  m_impl->poll.setInterval(0);
  QObject::connect(&m_impl->poll, &QTimer::timeout, [this, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (!m_impl->ran) {
      // Marked before the action runs, so a later poll takes the timeout branch instead of acting
      // twice, and time spent in the action counts towards timeoutMs.
      m_impl->ran = true;
      m_impl->sinceAction.start();
      action(modal);
      return;
    }
    // Frees a test that would stay blocked in a modal loop. The clock starts with the action, so
    // waiting for a first modal window has no limit here.
    if (m_impl->sinceAction.elapsed() > timeoutMs) {
      m_impl->timedOut = true;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();  // a screen's window closes its screen
      }
    }
  });
  m_impl->poll.start();
}

WhenModal::~WhenModal() = default;
bool WhenModal::ran() const { return m_impl->ran; }
bool WhenModal::timedOut() const { return m_impl->timedOut; }

void Click(QWidget* widget) {
  // A failed ASSERT returns from this helper alone; the calling test carries on.
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void ClickThroughWindow(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QWidget* window = widget->window();
  ASSERT_NE(window->windowHandle(), nullptr);
  const QPoint at = widget->mapTo(window, widget->rect().center());
  // Sent to the native window, so Qt picks the widget under the point and one that is covered gets
  // no click. Click addresses its widget directly.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void TypeText(QWidget* widget, const std::string& text) {
  ASSERT_NE(widget, nullptr);
  // keyClicks aborts on text outside Latin-1: such characters go as key events of their own.
  for (const QChar ch : QString::fromStdString(text)) {
    // Only ASCII goes through keyClicks: "a" (0x61) does, while "é" (0xE9) is sent as an event.
    if (ch.unicode() < 0x80) {
      QTest::keyClicks(widget, QString(ch));
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
}

}  // namespace quillby::test

namespace quillby::toolkit {
// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the enums.
void PrintTo(MsgBoxStyle style, std::ostream* out) {
  *out << "MsgBoxStyle " << static_cast<std::int32_t>(style);
}
void PrintTo(MsgBoxResult result, std::ostream* out) {
  *out << "MsgBoxResult " << static_cast<std::int32_t>(result);
}
void PrintTo(CheckState state, std::ostream* out) {
  *out << "CheckState " << static_cast<std::int16_t>(state);
}
void PrintTo(Alignment alignment, std::ostream* out) {
  *out << "Alignment " << static_cast<std::int16_t>(alignment);
}
}  // namespace quillby::toolkit
