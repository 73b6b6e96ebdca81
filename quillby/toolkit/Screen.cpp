// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <utility>

#include "corvalen/Error.h"
#include "quillby/toolkit/Control.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/Runtime.h"

namespace quillby::toolkit {

namespace {

class ScreenWidget;

// The child `object` of a window as the window of a screen it owns, else null. Only a window
// among the children can be one: the controls' widgets are told apart without dynamic_cast,
// which costs more than the rest of a child's visit (ScreenWidget has no meta-object of its
// own, so only dynamic_cast tells a screen's window from a message box).
ScreenWidget* AsScreenWidget(QObject* object);

// The top-level window of a screen. A close request (the window's close button) closes
// the screen through Unload; the window itself only goes once the screen has let it go.
class ScreenWidget final : public QWidget {
 public:
  ScreenWidget(std::function<void()> onClose, QWidget* owner)
      : QWidget(owner, owner ? Qt::Dialog : Qt::Window), m_onClose(std::move(onClose)) {}
  void Orphan() {
    m_onClose = nullptr;
    onFontChange = nullptr;
  }
  // Runs when the window's font changes, as it does with the application's font.
  std::function<void()> onFontChange;
  // Makes the platform window and returns its id. Not through winId(): that marks the widget
  // native, and a native widget with a parent (the owner of a modal screen) turns every
  // control of that parent into a native window of its own, for good.
  WId CreateWindow() {
    create();
    return internalWinId();
  }
  // Hides the window. The platform looks at every native window on each hide, so a closed
  // screen's native window goes at once, where nothing else hangs on it: a window without an
  // owner that owns no screen windows. The widget itself stays until no handler needs it.
  void Retire() {
    const bool alone = parentWidget() == nullptr &&
                       std::none_of(children().begin(), children().end(), [](QObject* child) {
                         return AsScreenWidget(child) != nullptr;
                       });
    // The offscreen platform answers the hide of a top-level window by looking for the window
    // under the mouse in a list it makes of every window, which makes closing n screens cost
    // n²/2 window visits. A window that goes right after its hide is no top-level window for
    // the platform any more, so it leaves the others alone.
    if (alone && m_offscreen) {
      if (QWindow* native = windowHandle()) native->setFlags(Qt::SubWindow);
    }
    hide();
    if (alone) destroy(/*destroyWindow*/ true, /*destroySubWindows*/ true);
  }
  bool Orphaned() const { return !m_onClose; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (auto onClose = m_onClose) onClose();
  }

  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && onFontChange) onFontChange();
  }

 private:
  std::function<void()> m_onClose;
  const bool m_offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
};

ScreenWidget* AsScreenWidget(QObject* object) {
  if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow()) return nullptr;
  return dynamic_cast<ScreenWidget*>(object);
}

// The windows of the screens closed during the outermost close in progress. Closing the list
// screen closes every screen, and each closing screen's announcement reaches all the others:
// hiding and destroying a window between two of those broadcasts pushes the open screens out
// of the caches, and the next broadcast waits on memory for each of them. So a screen closed
// inside another's close (its Form_Unload, or a broadcast it sent) is closed at once for the
// program (no window handle, no broadcasts, not counted open), and its window is hidden and
// destroyed with the others when the outermost close ends, before it returns and before any
// message box or modal loop would let the user see it (RetireClosedWindows).
class CloseCascade {
 public:
  static CloseCascade& Get() {
    static CloseCascade cascade;
    return cascade;
  }
  void Enter() { ++m_depth; }
  void Leave() {
    if (--m_depth == 0) RetirePending();
  }
  void Retire(ScreenWidget* widget) {
    if (m_depth > 1) {
      m_pending.emplace_back(widget);
    } else {
      widget->Retire();
    }
  }
  void RetirePending() {
    // In the order they closed (a modal screen before its owner, as without the wait). A
    // window deleted meanwhile (its screen object went) is gone already.
    std::vector<QPointer<ScreenWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<ScreenWidget>& widget : pending) {
      if (widget) widget->Retire();
    }
  }

 private:
  std::int32_t m_depth = 0;
  std::vector<QPointer<ScreenWidget>> m_pending;
};

class CascadeScope {
 public:
  CascadeScope() { CloseCascade::Get().Enter(); }
  ~CascadeScope() { CloseCascade::Get().Leave(); }
  CascadeScope(const CascadeScope&) = delete;
  CascadeScope& operator=(const CascadeScope&) = delete;
};

void ReportError(const std::string& prompt) {
  try {
    MsgBox(prompt, MsgBoxStyle::Critical);
  } catch (...) {
    // The box that reports an error failed itself; there is nowhere left to report it.
    qWarning("%s", prompt.c_str());
  }
}

// Keeps a screen marked busy for a scope and lets its leftovers go at the end.
class BusyScope {
 public:
  explicit BusyScope(std::int32_t& busy) : m_busy(busy) { ++m_busy; }
  ~BusyScope() {
    if (--m_busy == 0) Runtime::Get().ScheduleCollect();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::int32_t& m_busy;
};

// Marks a screen as running a handler for a scope: the message boxes raised meanwhile are
// owned by its window.
class HandlerScope {
 public:
  explicit HandlerScope(Screen* screen) { Runtime::Get().EnterHandler(screen); }
  ~HandlerScope() { Runtime::Get().LeaveHandler(); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

}  // namespace

void RetireClosedWindows() { CloseCascade::Get().RetirePending(); }

struct Screen::Window {
  // Owned here. A closed modal screen's window may go first with its owner's window, as a
  // Qt child; the pointer then turns null.
  QPointer<ScreenWidget> widget;
  QEventLoop* modalLoop = nullptr;

  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (!widget) return;
    // Qt would delete the windows of the open screens this one owns along with it; they
    // belong to those screens, so they stand alone from here on.
    // (A copy of the list: reparenting changes it.)
    const QObjectList children = widget->children();
    for (QObject* child : children) {
      ScreenWidget* owned = AsScreenWidget(child);
      if (!owned || owned->Orphaned()) continue;
      const bool shown = owned->isVisible();
      owned->setParent(nullptr, owned->windowFlags());
      if (shown) owned->show();
    }
    delete widget.data();
  }
};

Screen::Screen(std::string designCaption, std::int32_t clientWidthTwips,
               std::int32_t clientHeightTwips)
    : SyncControl1(
          [this](corvalen::CorvalenEvent& event) {
            RaiseNow([this, &event] { SyncControl1_Corvalen(event); });
          },
          [this](std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) {
            return IgnoresBroadcast(Handle, Msg, Param1);
          }),
      m_caption(std::move(designCaption)),
      m_clientWidth(clientWidthTwips),
      m_clientHeight(clientHeightTwips) {
  Runtime::Get().Add(this);
}

Screen::~Screen() {
  Teardown();
  Runtime::Get().Remove(this);
}

void Screen::Caption(std::string_view text) {
  m_caption = std::string(text);
  if (m_window) m_window->widget->setWindowTitle(QString::fromStdString(m_caption));
}

QWidget* Screen::Widget() const { return m_window ? m_window->widget.data() : nullptr; }

void Screen::Register(Control* control) { m_controls.push_back(control); }

void Screen::Unregister(Control* control) { std::erase(m_controls, control); }

void Screen::Raise(const std::function<void()>& handler) { RaiseNow(handler); }

// Raise without a std::function made for each call: broadcasts come by the thousand.
template <class Handler>
void Screen::RaiseNow(Handler&& handler) {
  if (m_state == State::Closed) return;
  BusyScope busy(m_busy);
  HandlerScope running(this);
  try {
    handler();
  } catch (const corvalen::Error& error) {
    ReportError(ErrorPrompt(error.Number(), error.Description()));
  } catch (const std::exception& error) {
    ReportError(ErrorPrompt(0, error.what()));
  } catch (...) {
    ReportError(ErrorPrompt(0, "不明なエラーです。"));
  }
}

void Screen::Show() {
  switch (m_state) {
    case State::Closed:
      Open(nullptr);
      break;
    case State::Open:
      BringToFront();
      break;
    case State::Loading:  // shown as soon as its Load has run
    case State::Closing:  // the close goes on
      break;
  }
}

void Screen::Show(std::int32_t modal, Screen& owner) {
  if (modal == 0) {
    Show();
    return;
  }
  if (modal != 1) throw corvalen::Error(5, "プロシージャの呼び出し、または引数が不正です。");
  if (m_state != State::Closed) {
    throw corvalen::Error(400, "フォームは既に表示されています。モーダル表示はできません。");
  }
  BusyScope busy(m_busy);  // the caller's frame needs this object until Show returns
  Open(&owner);
  if (m_state != State::Open) return;  // closed during its own Load
  Window* window = m_window.get();
  RetireClosedWindows();  // a modal screen opened while screens close
  QEventLoop loop;
  window->modalLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  window->modalLoop = nullptr;
}

void Screen::Open(Screen* modalOwner) {
  Runtime& runtime = Runtime::Get();
  runtime.RequireApplication();

  // A modal screen is a dialog window of its owner's: only then do window managers keep it
  // over the owner and place it there.
  QWidget* ownerWidget = modalOwner ? modalOwner->Widget() : nullptr;
  auto window = std::make_unique<Window>();
  window->widget = new ScreenWidget([this] { Unload(); }, ownerWidget);
  ScreenWidget* widget = window->widget.data();
  widget->setWindowTitle(QString::fromStdString(m_caption));
  if (modalOwner) widget->setWindowModality(Qt::ApplicationModal);
  const WId nativeId = widget->CreateWindow();
  if (ownerWidget) widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
  const LayoutScale scale = LayoutScaleOf(*widget);
  widget->resize(scale.X(m_clientWidth), scale.Y(m_clientHeight));
  for (Control* control : m_controls) control->Attach(widget, scale);
  for (Control* control : m_controls) control->WindowMade();
  widget->onFontChange = [this] { Relayout(); };

  m_window = std::move(window);
  ApplyTabOrder();
  m_hWnd = runtime.AllocateHandle(static_cast<unsigned long long>(nativeId));
  m_state = State::Loading;
  runtime.Opened();
  try {
    SyncControl1.Attach(TakenMessages());
  } catch (...) {
    Teardown();
    throw;
  }

  Raise([this] { Form_Load(); });
  if (m_state != State::Loading) return;  // Form_Load unloaded it
  m_state = State::Open;
  widget->show();
  if (Control* first = FirstFocus()) first->Widget()->setFocus(Qt::OtherFocusReason);
  BringToFront();
}

void Screen::Relayout() {
  QWidget* widget = Widget();
  if (!widget) return;
  const LayoutScale scale = LayoutScaleOf(*widget);
  widget->resize(scale.X(m_clientWidth), scale.Y(m_clientHeight));
  for (Control* control : m_controls) control->Rescale(scale);
}

void Screen::BringToFront() {
  QWidget* widget = Widget();
  if (!widget) return;
  if (widget->isMinimized()) widget->showNormal();
  // The offscreen platform keeps no stacking order (and warns on every raise).
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget->raise();
  widget->activateWindow();
}

void Screen::Unload() {
  if (m_state == State::Loading || m_state == State::Open) Close();
}

void Screen::Close() {
  CascadeScope cascade;
  BusyScope busy(m_busy);
  m_state = State::Closing;
  Raise([this] { Form_Unload(); });

  SyncControl1.Detach();
  for (Control* control : m_controls) control->Detach();
  m_window->widget->Orphan();
  CloseCascade::Get().Retire(m_window->widget.data());
  if (m_window->modalLoop) m_window->modalLoop->exit();
  m_retired.push_back(std::move(m_window));

  Runtime& runtime = Runtime::Get();
  runtime.ReleaseHandle(m_hWnd);
  m_hWnd = 0;
  m_state = State::Closed;
  runtime.Closed();
}

void Screen::Teardown() {
  SyncControl1.Detach();
  for (Control* control : m_controls) control->Detach();
  if (m_state != State::Closed) {
    Runtime& runtime = Runtime::Get();
    runtime.ReleaseHandle(m_hWnd);
    m_hWnd = 0;
    m_state = State::Closed;
    runtime.Vanished();
  }
  if (m_window) {
    if (m_window->widget) m_window->widget->Orphan();
    if (m_window->modalLoop) m_window->modalLoop->exit();
    m_retired.push_back(std::move(m_window));
  }
  DropRetired();
}

void Screen::DropRetired() {
  // A handler or a modal Show still on the stack may be inside one of these windows.
  if (m_busy == 0) m_retired.clear();
}

void Screen::ApplyTabOrder() {
  std::vector<Control*> order;
  for (Control* control : m_controls) {
    if (!control->Widget()) continue;
    if (control->TakesFocus()) {
      order.push_back(control);
    } else {
      control->Widget()->setFocusPolicy(Qt::NoFocus);
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
  }
}

Control* Screen::FirstFocus() const {
  Control* first = nullptr;
  for (Control* control : m_controls) {
    if (!control->Widget() || !control->TakesFocus()) continue;
    if (!first || control->TabIndex() < first->TabIndex()) first = control;
  }
  return first;
}

void Screen::SavePicture(const std::string& path) const {
  QWidget* widget = Widget();
  if (!widget || m_state != State::Open) {
    throw corvalen::Error(corvalen::ErrNoObject,
                          "オブジェクト変数または With ブロック変数が設定されていません。");
  }
  if (!widget->grab().save(QString::fromStdString(path), "PNG")) {
    throw corvalen::Error(75, "パス名が無効です。");
  }
}

bool Screen::SyncEvent(std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                       std::string_view Delivery, std::string& Collect) {
  return SyncControl1.SyncEvent(m_hWnd, Msg, Param1, Pram2, Delivery, Collect);
}

void Screen::Adopt(std::unique_ptr<Screen> screen) {
  screen->m_adopted = true;
  Runtime::Get().Adopt(std::move(screen));
}

std::int32_t OpenScreens() { return Runtime::Get().OpenCount(); }

}  // namespace quillby::toolkit
