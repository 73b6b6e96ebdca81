// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "corvalen/Error.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/Screen.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::ProbeScreen;

// Checks what showing a screen modally means: Show(1, owner) holds its caller until the screen has
// closed, while Show(0, owner) returns at once. Nothing after a modal Show runs until then, so the
// waiting cases arm a test::WhenModal callback first, and that callback makes the checks and
// starts the closing. Messages that reach a screen collect in its `received` list. The last two
// cases open the modal screen from the owner's click handler, which therefore stays on the stack
// during the wait.
constexpr std::int32_t kMsgCloseAll = 5;
constexpr std::int32_t kMsgPing = 77;

// A screen with one button, like a detail screen opening an update screen.
class OwnerScreen : public ProbeScreen {
 public:
  OwnerScreen() {
    Command1.OnClick([this] {
      ++clicks;
      // Calling a copy keeps the running function alive even if onClick is reassigned meanwhile;
      // an empty hook is skipped, as calling it would throw.
      if (auto hook = onClick) hook();
      afterClick = Caption();  // the object must still be alive here
    });
  }
  CommandButton Command1{*this, "Command1", {1980, 720, 2175, 495}, "MODAL"};
  std::function<void()> onClick;
  int clicks = 0;
  std::string afterClick;
};

TEST(ModalShow, ReturnsOnlyAfterTheScreenClosedWhileBroadcastsReachEveryScreen) {
  OwnerScreen owner;
  ProbeScreen other, modal;
  test::Listener listener;
  owner.Show();
  other.Show();

  // Both start at values that fail the checks below, so a callback that never ran cannot pass.
  bool verdictWhileModal = false;
  int ownerClicksWhileModal = -1;
  test::WhenModal whenModal([&](QWidget* shown) {
    EXPECT_EQ(shown, modal.Widget());
    verdictWhileModal = listener.Send(kMsgPing);
    test::ClickThroughWindow(owner.Command1.Widget());  // blocked by the modal screen
    // Read now because the unblocked click after Show raises the count to 1.
    ownerClicksWhileModal = owner.clicks;
    modal.Unload();
  });
  modal.Show(1, owner);

  EXPECT_TRUE(whenModal.ran());
  EXPECT_FALSE(whenModal.timedOut());
  EXPECT_EQ(modal.unloads, 1) << "Show returned before the screen closed";
  EXPECT_TRUE(verdictWhileModal);
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (ProbeScreen* screen : {static_cast<ProbeScreen*>(&owner), &other, &modal}) {
    EXPECT_EQ(screen->received, std::vector<std::int32_t>{kMsgPing});
  }
  EXPECT_EQ(ownerClicksWhileModal, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  test::ClickThroughWindow(owner.Command1.Widget());  // the same click, no longer blocked
  EXPECT_EQ(owner.clicks, 1);
  owner.Unload();
  other.Unload();
}

TEST(ModalShow, ReturnsWhenTheUserClosesTheWindow) {
  ProbeScreen owner, modal;
  owner.Show();
  // Closes the Qt window directly, so the count of 1 below shows that this route raises Unload
  // too.
  test::WhenModal whenModal([](QWidget* shown) { shown->close(); });
  modal.Show(1, owner);
  EXPECT_TRUE(whenModal.ran());
  EXPECT_FALSE(whenModal.timedOut());
  EXPECT_EQ(modal.unloads, 1);
  owner.Unload();
}

TEST(ModalShow, ArgumentsAndStateAreChecked) {
  ProbeScreen owner, screen;
  owner.Show();
  struct Case {
    std::int32_t modal;
    bool openFirst;
    std::int32_t error;
  };
  // Modal values 2 and -1 raise error 5 on a closed screen; 1 is a valid value, so the third case
  // gets 400 only because the screen is already open.
  for (const Case& c : {Case{2, false, 5}, Case{-1, false, 5}, Case{1, true, 400}}) {
    if (c.openFirst) screen.Show();
    try {
      screen.Show(c.modal, owner);
      ADD_FAILURE() << "no error for modal " << c.modal;
    } catch (const corvalen::Error& error) {
      EXPECT_EQ(error.Number(), c.error) << "modal " << c.modal;
    }
    screen.Unload();
  }
  screen.Show(0, owner);  // modeless: returns at once
  EXPECT_TRUE(screen.Loaded());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  screen.Unload();
  owner.Unload();
}

TEST(ModalShow, FromAClickHandlerTheOwnerGoesOnAfterTheAdoptedScreenClosed) {
  OwnerScreen owner;
  owner.Show();
  // Watches the modal screen's lifetime without prolonging it.
  std::weak_ptr<int> modalAlive;
  std::vector<std::int32_t> ownerSawWhileWaiting;
  owner.onClick = [&] {
    ProbeScreen& modal = New<ProbeScreen>("modal");
    modalAlive = modal.alive;
    test::WhenModal whenModal([&](QWidget*) {
      std::string collect;
      modal.SyncEvent(kMsgPing, 1, 0, "", collect);  // e.g. a commit
      ownerSawWhileWaiting = owner.received;
      modal.Unload();
      test::ProcessEvents();  // queued clean-up runs while Show is still on the stack
    });
    modal.Show(1, owner);
    EXPECT_FALSE(modalAlive.expired()) << "dropped while its Show was on the stack";
    EXPECT_EQ(modal.unloads, 1);
  };
  test::Click(owner.Command1.Widget());
  EXPECT_EQ(owner.clicks, 1);
  EXPECT_EQ(owner.afterClick, "probe");
  EXPECT_EQ(ownerSawWhileWaiting, std::vector<std::int32_t>{kMsgPing});
  // The drop may come only when the event loop runs again after Show, so this polls.
  EXPECT_TRUE(test::WaitUntil([&] { return modalAlive.expired(); }));
  owner.Unload();
}

TEST(ModalShow, CloseAllWhileWaitingClosesOwnerAndModalAndTheClickReturns) {
  // The owner is adopted as well, so closing it in the broadcast could free it while its own click
  // handler still waits in Show; afterClick proves it outlived that handler.
  OwnerScreen& owner = New<OwnerScreen>();
  std::weak_ptr<int> ownerAlive = owner.alive;
  test::Listener listener;
  owner.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    if (event.Msg == kMsgCloseAll) owner.Unload();
  };
  owner.Show();
  bool showReturned = false;
  owner.onClick = [&] {
    ProbeScreen& modal = New<ProbeScreen>("modal");
    modal.onCorvalen = [&modal](corvalen::CorvalenEvent& event) {
      if (event.Msg == kMsgCloseAll) modal.Unload();
    };
    // The callback closes nothing itself: one broadcast makes both screens unload through their
    // onCorvalen hooks, and that must be enough to end the wait.
    test::WhenModal whenModal([&](QWidget*) { listener.Send(kMsgCloseAll); });
    modal.Show(1, owner);
    showReturned = true;
    EXPECT_FALSE(whenModal.timedOut());
  };
  test::Click(owner.Command1.Widget());
  EXPECT_TRUE(showReturned);
  EXPECT_EQ(owner.afterClick, "probe");
  EXPECT_EQ(owner.unloads, 1);
  EXPECT_EQ(OpenScreens(), 0);
  EXPECT_TRUE(test::WaitUntil([&] { return ownerAlive.expired(); }));
}

}  // namespace
}  // namespace quillby::toolkit
