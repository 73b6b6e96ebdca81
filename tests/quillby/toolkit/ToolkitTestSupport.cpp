#include "tests/quillby/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "quillby/source/Recordset.h"

namespace quillby::toolkit::test {

MsgBoxRecorder::MsgBoxRecorder()
    : m_previous(SetMsgBoxPresenter(
          [this](const std::string& prompt, std::int32_t style, const std::string& title) {
            boxes.push_back({prompt, style, title});
            return vbOK;
          })) {}

MsgBoxRecorder::~MsgBoxRecorder() { SetMsgBoxPresenter(std::move(m_previous)); }

ProbeScreen::ProbeScreen(std::string caption, std::int32_t widthTwips, std::int32_t heightTwips)
    : Screen(std::move(caption), widthTwips, heightTwips) {}

void ProbeScreen::Form_Load() {
  ++loads;
  hWndAtLoad = hWnd();
  if (auto hook = onLoad) hook();
}

void ProbeScreen::Form_Unload() {
  ++unloads;
  if (auto hook = onUnload) hook();
}

void ProbeScreen::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  received.push_back(event.Msg);
  if (auto hook = onCorvalen) hook(event);
}

Listener::Listener()
    : m_control([this](corvalen::CorvalenEvent& event) { received.push_back(event.Msg); }) {}

bool Listener::Send(std::int32_t Msg, std::string& Collect) {
  return m_control.SyncEvent(-1, Msg, 0, 0, "", Collect);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return done();
}

void ProcessEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

struct WhenModal::Impl {
  QTimer poll;
  QElapsedTimer clock;
  bool ran = false;
  bool timedOut = false;
};

WhenModal::WhenModal(std::function<void(QWidget*)> action, int timeoutMs)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->clock.start();
  m_impl->poll.setInterval(10);
  QObject::connect(&m_impl->poll, &QTimer::timeout, [this, action, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!m_impl->ran && modal) {
      m_impl->ran = true;
      action(modal);
      return;
    }
    if (m_impl->clock.elapsed() > timeoutMs && modal) {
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

std::unique_ptr<clsSource> MakeSource(const std::vector<CardRow>& rows) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("id", adInteger, 0, adFldUnspecified);
  for (const char* name : {"strName", "strAddr"}) rs->Fields().Append(name, adBSTR, 255);
  for (const char* name : {"strTel", "strFax"}) rs->Fields().Append(name, adBSTR, 15);
  rs->CursorType(adOpenStatic);
  rs->LockType(adLockOptimistic);
  rs->Open();
  for (const CardRow& row : rows) {
    rs->AddNew();
    rs->Fields().Item("id").Value(row.id);
    rs->Fields().Item("strName").Value(row.strName);
    rs->Fields().Item("strAddr").Value(row.strAddr);
    rs->Fields().Item("strTel").Value(row.strTel);
    rs->Fields().Item("strFax").Value(row.strFax);
    rs->Update();
  }
  if (!rows.empty()) rs->MoveFirst();
  auto source = std::make_unique<clsSource>();
  source->rs = std::move(rs);
  return source;
}

void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void ClickThroughWindow(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QWidget* window = widget->window();
  ASSERT_NE(window->windowHandle(), nullptr);
  const QPoint at = widget->mapTo(window, widget->rect().center());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void TypeText(QWidget* widget, const std::string& text) {
  ASSERT_NE(widget, nullptr);
  // keyClicks aborts on text outside Latin-1: send each character as its own key event.
  for (const QChar ch : QString::fromStdString(text)) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

}  // namespace quillby::toolkit::test
