// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/sync/SyncControl.h"
#include "quillby/toolkit/Screen.h"
#include "quillby/toolkit/SyncHost.h"
#include "tests/quillby/toolkit/ToolkitTestSupport.h"

namespace quillby::toolkit {
namespace {

using test::ProbeScreen;

// Tests how a screen, and a bare SyncHost, take part in broadcasts. A sender calls SyncEvent, or a
// listener calls Send; the attached receivers get the event in turn, may add text to Collect, and
// may cancel, which turns the returned verdict false. The expected Collect texts rely on hosts
// being reached in the order they attached. Several handlers unload, detach, destroy or broadcast
// again while the outer broadcast is still running.
constexpr std::int32_t kAsk = 1;
constexpr std::int32_t kClosing = 2;
constexpr std::int32_t kCloseAll = 5;
constexpr std::int32_t kLater = 9;

struct Seen {
  std::int32_t Handle, Msg, Param1, Pram2;
  std::string Delivery;
};

TEST(SyncHosting, BroadcastReachesTheScreenHandlerWithEveryValueAndItsAnswerComesBack) {
  ProbeScreen screen;
  std::vector<Seen> seen;
  screen.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    seen.push_back({event.Handle, event.Msg, event.Param1, event.Pram2, event.Delivery});
    event.Collect += "answer\r\n";
    event.Delivery = "changed";  // its own copy
    // Param1 picks the verdict: the first call passes 0 and comes back true, the second passes 1,
    // so the screen cancels and SyncEvent returns false.
    event.Cancel = event.Param1 == 1;
  };
  std::vector<Seen> atOther;
  corvalen::SyncControl other([&](corvalen::CorvalenEvent& event) {
    atOther.push_back({event.Handle, event.Msg, event.Param1, event.Pram2, event.Delivery});
  });
  screen.Show();

  std::string collect = "start:";
  EXPECT_TRUE(screen.SyncEvent(kAsk, 0, 7, "<id>1</id>", collect));
  EXPECT_EQ(collect, "start:answer\r\n");
  std::string ignored;
  EXPECT_FALSE(screen.SyncEvent(kAsk, 1, 0, "x", ignored)) << "the screen cancelled";

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Handle, screen.hWnd()) << "pHandle is the screen's own hWnd";
  EXPECT_EQ(seen[0].Msg, kAsk);
  EXPECT_EQ(seen[0].Pram2, 7);
  EXPECT_EQ(seen[0].Delivery, "<id>1</id>");
  ASSERT_EQ(atOther.size(), 2u);
  EXPECT_EQ(atOther[0].Handle, screen.hWnd());
  EXPECT_EQ(atOther[0].Delivery, "<id>1</id>");
  screen.Unload();
}

TEST(SyncHosting, ControlLivesExactlyWhileTheScreenIsOpenEvenBeforeTheWindowIsDeleted) {
  const std::int32_t before = corvalen::SyncControl::LiveInstances();
  ProbeScreen screen;
  test::Listener listener;
  EXPECT_EQ(corvalen::SyncControl::LiveInstances(), before + 1);  // the listener only
  screen.Show();
  EXPECT_EQ(corvalen::SyncControl::LiveInstances(), before + 2);
  EXPECT_TRUE(listener.Send(kLater));
  // A QPointer turns null when its widget is destroyed, so the check after Unload can tell a
  // window still awaiting deletion from one already gone.
  QPointer<QWidget> window = screen.Widget();
  screen.Unload();
  ASSERT_FALSE(window.isNull()) << "the window is deleted later; the control is not";
  EXPECT_EQ(corvalen::SyncControl::LiveInstances(), before + 1);
  EXPECT_TRUE(listener.Send(kLater));
  EXPECT_EQ(screen.received, std::vector<std::int32_t>{kLater});
  std::string collect;
  try {
    screen.SyncEvent(kLater, 0, 0, "", collect);
    ADD_FAILURE() << "a closed screen broadcast";
  } catch (const corvalen::Error& error) {
    EXPECT_EQ(error.Number(), 91);
  }
  screen.Show();  // a fresh control for the new load
  EXPECT_TRUE(listener.Send(kLater));
  EXPECT_EQ(screen.received.size(), 2u);
  screen.Unload();
}

TEST(SyncHosting, UnloadFromInsideTheCorvalenHandlerRunsTheUnloadHandlerAndItsBroadcastFirst) {
  ProbeScreen closing, other;
  test::Listener listener;
  // Copied the moment Unload returns, inside the handler. A kClosing delivered only after the
  // outer broadcast had finished would be missing here, although listener.received would hold it
  // by the end.
  std::vector<std::int32_t> listenerSawBeforeUnloadReturned;
  bool loadedAfterUnload = true;
  closing.onUnload = [&] {
    std::string collect;
    closing.SyncEvent(kClosing, 0, 0, "", collect);  // like MSG_DETAIL_CLOSED
  };
  closing.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    // Lets a kClosing, sent from onUnload while Unload is still running, pass without starting a
    // second Unload.
    if (event.Msg != kCloseAll) return;
    closing.Unload();
    listenerSawBeforeUnloadReturned = listener.received;
    loadedAfterUnload = closing.Loaded();
  };
  closing.Show();
  other.Show();

  // The nested broadcast makes the outer verdict false (the hub's tally rule); not looked at.
  listener.Send(kCloseAll);
  EXPECT_EQ(closing.unloads, 1);
  EXPECT_FALSE(loadedAfterUnload);
  EXPECT_NE(std::find(listenerSawBeforeUnloadReturned.begin(),
                      listenerSawBeforeUnloadReturned.end(), kClosing),
            listenerSawBeforeUnloadReturned.end());
  // The other screen got both, the outer message and the nested one.
  EXPECT_NE(std::find(other.received.begin(), other.received.end(), kCloseAll),
            other.received.end());
  EXPECT_NE(std::find(other.received.begin(), other.received.end(), kClosing),
            other.received.end());

  // The whole list is compared, so it does not matter whether the closing screen heard its own
  // kClosing; only a change after this point fails.
  const auto receivedWhenClosed = closing.received;
  listener.Send(kLater);
  EXPECT_EQ(closing.received, receivedWhenClosed) << "a closed screen received a message";
  other.Unload();
}

// No onUnload hook is set, so unlike in the test above no nested broadcast disturbs the tally: the
// true verdict shows that a receiver which unloads while handling the message is still counted.
TEST(SyncHosting, ScreenThatClosesInItsHandlerStillCountsAsAnswering) {
  ProbeScreen closing;
  test::Listener listener;
  closing.onCorvalen = [&](corvalen::CorvalenEvent& event) {
    if (event.Msg == kCloseAll) closing.Unload();
  };
  closing.Show();
  EXPECT_TRUE(listener.Send(kCloseAll));
  EXPECT_FALSE(closing.Loaded());
}

TEST(SyncHosting, HostOnItsOwnAttachesAndDetaches) {
  int received = 0;
  SyncHost host([&](corvalen::CorvalenEvent&) { ++received; });
  std::string collect;
  EXPECT_FALSE(host.Attached());
  EXPECT_THROW(host.SyncEvent(1, kLater, 0, 0, "", collect), corvalen::Error);
  host.Attach();
  host.Attach();  // once only
  EXPECT_TRUE(host.SyncEvent(1, kLater, 0, 0, "", collect));
  // One delivery after two Attach calls: a second registration would have raised this to 2. It
  // also shows that a host receives its own broadcast.
  EXPECT_EQ(received, 1);
  host.Detach();
  test::Listener listener;
  listener.Send(kLater);
  EXPECT_EQ(received, 1);
}

TEST(SyncHosting, CallerKeepsItsCollectWhenAHandlerRaisesAndGetsEveryAnswerOtherwise) {
  bool raise = true;
  std::string innerCollect;
  SyncHost a([&](corvalen::CorvalenEvent& e) { e.Collect += "A;"; });
  SyncHost b([&](corvalen::CorvalenEvent& e) {
    // Adds the answer before raising, so the failed broadcast has text from both hosts to drop,
    // and the caller's collect must still equal start.
    e.Collect += "B:" + e.Delivery + ";";
    if (e.Msg == kLater && raise) throw corvalen::Error(5, "failed in the host");
    // The nested message is kAsk, so b neither raises nor nests again. Its answers go to
    // innerCollect, "A;" then "B:inner;", and must not leak into the outer collect.
    if (e.Msg == kLater) a.SyncEvent(1, kAsk, 0, 0, "inner", innerCollect);  // nested
  });
  a.Attach();
  b.Attach();
  const std::string start = "a text longer than any inline buffer;";
  std::string collect = start;
  EXPECT_THROW(a.SyncEvent(1, kLater, 0, 0, "<id>1</id>", collect), corvalen::Error);
  EXPECT_EQ(collect, start);

  raise = false;
  a.SyncEvent(1, kLater, 0, 0, "<id>2</id>", collect);  // the nested answers skew the verdict
  EXPECT_EQ(collect, start + "A;B:<id>2</id>;");
  EXPECT_EQ(innerCollect, "A;B:inner;");
}

// The sender's arguments outlive its control, and the host itself, when a receiver ends
// either during the sender's own broadcast; the texts are long, so that a freed room shows.
TEST(SyncHosting, HostDetachedOrDestroyedDuringItsOwnBroadcastGetsEveryAnswer) {
  const std::string payload(300, 'p');
  const std::string start(100, 's');
  auto sender =
      std::make_unique<SyncHost>([](corvalen::CorvalenEvent& e) { e.Collect += "sender;"; });
  SyncHost other([&](corvalen::CorvalenEvent& e) {
    e.Collect += "other:" + std::to_string(e.Delivery.size()) + ";";
    if (e.Msg == kCloseAll) sender->Detach();
    if (e.Msg == kLater) sender.reset();
  });
  sender->Attach();
  other.Attach();

  std::string collect = start;
  EXPECT_TRUE(sender->SyncEvent(1, kCloseAll, 0, 0, payload, collect));
  EXPECT_EQ(collect, start + "sender;other:300;");
  EXPECT_FALSE(sender->Attached());

  // Attached again, the sender now comes after the other host, which ends it before it is
  // reached: it no longer answers.
  sender->Attach();
  collect = start;
  EXPECT_TRUE(sender->SyncEvent(1, kAsk, 0, 0, payload, collect));
  EXPECT_EQ(collect, start + "other:300;sender;");

  SyncHost& going = *sender;
  collect = start;
  // The object behind going is destroyed during this call, so nothing below may use that
  // reference; sender itself is null by then.
  EXPECT_FALSE(going.SyncEvent(1, kLater, 0, 0, payload, collect));
  EXPECT_EQ(collect, start + "other:300;");
  EXPECT_EQ(sender, nullptr);
}

TEST(SyncHosting, BroadcastTheHostSkipsIsAnsweredWithoutItsHandlerAndOthersReachIt) {
  std::vector<std::int32_t> handled;
  std::vector<std::int32_t> asked;
  SyncHost host([&](corvalen::CorvalenEvent& e) { handled.push_back(e.Msg); },
                [&](std::int32_t handle, std::int32_t msg, std::int32_t param1) {
                  asked.push_back(msg);
                  // True means skip. Handle 7 is skipped whatever the message, and kLater only
                  // with a Param1 of 1, so of the three broadcasts asked about below, just the
                  // kLater with 0 reaches the handler.
                  return handle == 7 || (msg == kLater && param1 == 1);
                });
  SyncHost other([](corvalen::CorvalenEvent& e) { e.Collect += "other;"; });
  // Kinds it does not take are dropped before the skip test, for a host without one too.
  std::vector<std::int32_t> handledByKind;
  SyncHost byKind([&](corvalen::CorvalenEvent& e) {
    handledByKind.push_back(e.Msg);
    e.Cancel = true;
  });
  // Each kind is a bit at the message number's position: 1U << 1 | 1U << 9 is 2 + 512 = 514. A
  // message constant used this way must stay below 32.
  host.Attach(MessageKinds{1U << kAsk | 1U << kLater, false});
  other.Attach();
  byKind.Attach(MessageKinds{1U << kClosing, false});
  std::string collect = "start;";
  EXPECT_TRUE(host.SyncEvent(7, kAsk, 0, 0, "<id>1</id>", collect));    // skipped: its handle
  EXPECT_TRUE(host.SyncEvent(1, kLater, 1, 0, "not a card", collect));  // skipped: its Param1
  EXPECT_TRUE(host.SyncEvent(1, kLater, 0, 0, "<id>1</id>", collect));
  EXPECT_TRUE(host.SyncEvent(1, kCloseAll, 0, 0, "<id>1</id>", collect));  // dropped: its kind
  // The messages so far were 1, 9, 9 and 5, and byKind takes only 2. Had it taken one, its cancel
  // would have turned that verdict false.
  EXPECT_TRUE(handledByKind.empty());
  EXPECT_FALSE(host.SyncEvent(1, kClosing, 0, 0, "", collect));  // byKind takes it and cancels
  EXPECT_EQ(handledByKind, std::vector<std::int32_t>{kClosing});
  EXPECT_EQ(handled, std::vector<std::int32_t>{kLater});
  // kCloseAll and kClosing are absent because their kind was dropped before the skip test was
  // asked. The two kLater entries are the skipped one and the handled one.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{kAsk, kLater, kLater}));
  EXPECT_EQ(collect, "start;other;other;other;other;other;");
}

}  // namespace
}  // namespace quillby::toolkit
