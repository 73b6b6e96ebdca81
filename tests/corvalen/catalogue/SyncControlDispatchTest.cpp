// SPDX-License-Identifier: MIT
// SyncControl driven only through the published names: creation by program identifier,
// SyncEvent by member id, and the event Corvalen through event sinks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/CorvalenSink.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/catalogue/SyncControlDual.h"
#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/ErrorNumber.h"
#include "tests/corvalen/VariantPrinter.h"

namespace corvalen {
namespace {

using testing::UnorderedElementsAre;

// A host screen as a late-bound host sees it: a control object and the sink attached to it.
struct Host {
  std::string name;
  // A test may reset this from inside the host's own handler; the other members stay alive, so the
  // running handler can still use them.
  std::unique_ptr<Dispatch> control = Catalogue::CreateObject("Corvalen.SyncControl");
  std::function<void(std::span<Variant>)> onCorvalen;  // empty: the host ignores the event
  std::vector<std::vector<Variant>> received;          // the arguments as they arrived

  explicit Host(std::string hostName) : name(std::move(hostName)) {
    // The sink's handler captures this, so a Host has to stay at one address while its sink is
    // attached. The tests keep hosts as locals or behind a unique_ptr.
    control->Advise(
        std::make_shared<EventSink>(*Catalogue::FindInterface("__SyncControl"),
                                    [this](std::int32_t memberId, std::span<Variant> args) {
                                      EXPECT_EQ(memberId, 1);
                                      // Copied before the handler runs, so received shows what
                                      // came in and not what the handler assigned.
                                      received.emplace_back(args.begin(), args.end());
                                      if (onCorvalen) onCorvalen(args);
                                    }));
  }
};

// What the caller reads back from one call: the return value and the by-ref sixth argument.
struct Broadcast {
  bool verdict;
  std::string collect;
};

// Sends 10 and 20 as the third and fourth numbers, which tests look for again in the received
// arguments. The text in collect goes in as the sixth argument and the answer is read from the
// same place after the call. An error raised by the call passes through, and no Broadcast is
// returned.
Broadcast SyncEvent(Dispatch& control, std::int32_t handle, std::int32_t msg, std::string delivery,
                    std::string collect = {}) {
  std::array<Variant, 6> args{handle, msg, 10, 20, std::move(delivery), std::move(collect)};
  // 0x60030007 is the id of SyncEvent on the control; the event a sink receives has the id 1.
  const Variant verdict = control.Invoke(0x60030007, InvokeKind::Method, args);
  return {verdict.AsBool(), args[5].AsString()};
}

// Replaces whatever handler the host had. The event's argument 5 is Collect, which is by-ref, so
// "start;" passing through host A becomes "start;A;". The host is captured by reference and must
// outlive the handler.
void AppendName(Host& host) {
  host.onCorvalen = [&host](std::span<Variant> a) { a[5] = a[5].AsString() + host.name + ";"; };
}

TEST(SyncControlDispatch, BroadcastReachesEverySinkWithCollectAndCancelReadBack) {
  Host a("A"), b("B"), c("C");
  for (Host* h : {&a, &b, &c}) AppendName(*h);
  // Copied before the handler is replaced, because the new one calls it first.
  auto appendAndVetoTwo = b.onCorvalen;
  b.onCorvalen = [&](std::span<Variant> args) {
    appendAndVetoTwo(args);
    // Argument 6 is Cancel. Message 2 alone is vetoed, so the first broadcast below passes and the
    // second does not.
    if (args[1].AsInteger() == 2) args[6] = true;
  };

  // Sent from B's own control, and B is still among the receivers: a sender hears its own
  // broadcast.
  const Broadcast accepted = SyncEvent(*b.control, 77, 1, "<id>1</id>", "start;");
  EXPECT_TRUE(accepted.verdict);
  // Every host appended once to the caller's text; the order of hosts is the hub's own.
  ASSERT_EQ(accepted.collect.rfind("start;", 0), 0u);
  std::vector<std::string> lines;
  // Each answer is a one-letter name and a semicolon, so after the six characters of "start;" the
  // names stand at 6, 8 and 10.
  for (std::size_t i = 6; i < accepted.collect.size(); i += 2) {
    lines.push_back(accepted.collect.substr(i, 1));
  }
  EXPECT_THAT(lines, UnorderedElementsAre("A", "B", "C"));
  ASSERT_EQ(a.received.size(), 1u);
  ASSERT_EQ(a.received[0].size(), 7u);
  EXPECT_EQ(a.received[0][0], Variant(77));
  EXPECT_EQ(a.received[0][1], Variant(1));
  EXPECT_EQ(a.received[0][2], Variant(10));
  EXPECT_EQ(a.received[0][3], Variant(20));
  EXPECT_EQ(a.received[0][4], Variant("<id>1</id>"));
  EXPECT_EQ(a.received[0][6], Variant(false));  // Cancel starts false for every host

  const Broadcast vetoed = SyncEvent(*a.control, 77, 2, "");
  EXPECT_FALSE(vetoed.verdict);
  // Three hosts append two characters each to an empty text, which makes six.
  EXPECT_EQ(vetoed.collect.size(), 6u);  // a cancel does not stop the broadcast
  for (Host* h : {&a, &b, &c}) EXPECT_EQ(h->received.size(), 2u) << h->name;
}

TEST(SyncControlDispatch, CancelIsAnyNonZeroValueTheSinkLeaves) {
  Host a("A"), b("B");
  // Cancel is converted to a Boolean as other by-ref answers are, so 1, -1 and "True" cancel,
  // while False, 0 and an empty variant let the message pass.
  struct Row {
    Variant cancel;
    bool verdict;
  } rows[] = {{true, false}, {1, false}, {-1, false},      {"True", false},
              {false, true}, {0, true},  {Variant(), true}};
  for (const Row& row : rows) {
    b.onCorvalen = [&](std::span<Variant> args) { args[6] = row.cancel; };
    EXPECT_EQ(SyncEvent(*a.control, 1, 1, "").verdict, row.verdict) << row.cancel.Text();
  }
}

TEST(SyncControlDispatch, EachSinkGetsItsOwnDelivery) {
  Host a("A"), b("B");
  for (Host* h : {&a, &b}) {
    // Both hosts assign to the delivery, so whichever is called second would show the other's text
    // if it were shared.
    h->onCorvalen = [](std::span<Variant> args) { args[4] = "changed"; };
  }
  EXPECT_TRUE(SyncEvent(*a.control, 1, 1, "<id>5</id>").verdict);
  EXPECT_EQ(a.received[0][4], Variant("<id>5</id>"));
  EXPECT_EQ(b.received[0][4], Variant("<id>5</id>"));
}

TEST(SyncControlDispatch, CallersArgumentsStayAsPassedWhateverTheSinksAssign) {
  Host a("A"), b("B");
  for (Host* h : {&a, &b}) {
    h->onCorvalen = [](std::span<Variant> args) {
      // These five are by value, so the assignments are dropped. The text could not become an
      // integer, yet the call must not raise, which shows that no conversion back is tried for
      // them.
      for (std::size_t i = 0; i < 5; ++i) args[i] = "assigned";
      args[5] = 42;  // an integer answer comes back as text
    };
  }
  // By the conversion rules the second row reaches the sinks as 7, 1, -1, 20, "5" and "". The
  // caller's variants must keep their own kinds all the same: the text "7" stays text.
  struct Row {
    const char* why;
    std::array<Variant, 6> args;
  } rows[] = {
      {"every argument in its declared type",
       {Variant(7), Variant(1), Variant(10), Variant(20), Variant("<id>1</id>"), Variant("")}},
      {"arguments that need converting",
       {Variant("7"), Variant(1.0), Variant(true), Variant(20u), Variant(5), Variant()}},
  };
  for (Row& row : rows) {
    // Taken before the call, because Invoke is handed row.args itself and writes the answer into
    // it.
    const std::array<Variant, 6> passed = row.args;
    const Variant verdict = a.control->Invoke(0x60030007, InvokeKind::Method, row.args);
    EXPECT_EQ(verdict, Variant(true)) << row.why;
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(row.args[i], passed[i]) << row.why << " " << i;
    EXPECT_EQ(row.args[5], Variant("42")) << row.why;
    // Every sink got the call's values afresh, not what the sink before it assigned.
    EXPECT_EQ(b.received.back()[0], Variant(7)) << row.why;
    // A's integer 42 reaches B already converted to the declared text.
    EXPECT_EQ(b.received.back()[5], Variant("42")) << row.why;
  }
}

TEST(SyncControlDispatch, HostWithoutSinkAcceptsAndLeavesCollect) {
  Host a("A");
  // The host keeps its control and loses its sink, so it can still send but must receive nothing
  // from here on.
  a.control->Unadvise();
  auto plain = Catalogue::CreateObject("Corvalen.SyncControl");  // never advised
  const Broadcast result = SyncEvent(*plain, 1, 1, "x", "unchanged");
  EXPECT_TRUE(result.verdict);
  // With nobody attached there is no answer to write, so the caller's text comes back as it went
  // in.
  EXPECT_EQ(result.collect, "unchanged");
  EXPECT_TRUE(a.received.empty());

  a.control->Advise(nullptr);  // detaching again is harmless
  EXPECT_TRUE(SyncEvent(*a.control, 1, 1, "").verdict);
}

TEST(SyncControlDispatch, SinkMustAnswerToTheEventInterface) {
  auto control = Catalogue::CreateObject("Corvalen.SyncControl");
  // The handler may be empty, since the sink has to be refused for its interface before an event
  // could reach it.
  auto wrong = std::make_shared<EventSink>(*Catalogue::FindInterface("_XMLPropertyLoader"),
                                           EventSink::Handler{});
  EXPECT_EQ(ErrorNumberOf([&] { control->Advise(wrong); }), 13);
  // The reverse case: the sink fits the event interface, but the object has no events to offer.
  // That gives 438, as for an unsupported member, and not the 13 of a sink that does not fit.
  auto loader = Catalogue::CreateObject("Corvalen.XMLPropertyLoader");
  auto events =
      std::make_shared<EventSink>(*Catalogue::FindInterface("__SyncControl"), EventSink::Handler{});
  EXPECT_EQ(ErrorNumberOf([&] { loader->Advise(events); }), 438);
}

TEST(SyncControlDispatch, BadSyncEventArgumentsDeliverNothing) {
  Host a("A");
  // Each array fails a different check: "one" is no number (13), 2147483648 is one above the Int32
  // range (6), and five arguments are one short of six (450).
  std::array<Variant, 6> wrongType{1, "one", 0, 0, "", ""};
  std::array<Variant, 6> overflow{1, 2147483648LL, 0, 0, "", ""};
  std::array<Variant, 5> tooFew{1, 1, 0, 0, ""};
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, wrongType); }),
            13);
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, overflow); }), 6);
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, tooFew); }), 450);
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030006, InvokeKind::Method); }), 438);
  // 1 is the id of the event in __SyncControl. The control answers to its own interface, so it
  // does not know that id.
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(1, InvokeKind::Method); }), 438);
  EXPECT_TRUE(a.received.empty());
  EXPECT_EQ(a.control->MemberId("syncevent"), 0x60030007);
}

// Each of the four numbers takes every 32-bit value as it is and refuses the first one beyond,
// at both ends, in whichever place it stands.
TEST(SyncControlDispatch, SyncEventNumbersTakeEveryInt32AndOverflowJustBeyond) {
  // Kept in 64 bits so that kMin - 1 and kMax + 1 can be formed without overflowing.
  constexpr std::int64_t kMin = -2147483648LL;
  constexpr std::int64_t kMax = 2147483647LL;
  Host a("A");
  for (std::size_t place = 0; place < 4; ++place) {
    for (const std::int64_t value : {kMin, kMax, kMin - 1, kMax + 1}) {
      std::array<Variant, 6> args{1, 2, 3, 4, "<id>1</id>", ""};
      args[place] = value;
      // Emptied for each value, so the count checked below belongs to this call alone.
      a.received.clear();
      const bool inRange = value >= kMin && value <= kMax;
      EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, args); }),
                inRange ? 0 : 6)
          << "place " << place << " value " << value;
      // Asserted and not merely expected, because the next check reads the first entry.
      ASSERT_EQ(a.received.size(), inRange ? 1u : 0u) << "place " << place << " value " << value;
      if (inRange) {
        EXPECT_EQ(a.received[0][place], Variant(value));
      }
    }
  }
}

TEST(SyncControlDispatch, NestedBroadcastFromASinkKeepsEachCollect) {
  Host a("A"), b("B"), c("C");
  for (Host* h : {&a, &b, &c}) AppendName(*h);
  Broadcast inner{};
  // A also receives the broadcast it starts itself, and without this flag it would nest without
  // end.
  bool nested = false;
  auto appendA = a.onCorvalen;
  a.onCorvalen = [&](std::span<Variant> args) {
    appendA(args);
    if (!nested) {
      // Set before the inner call, since that call enters this same handler again.
      nested = true;
      inner = SyncEvent(*a.control, 1, 9, "", "inner;");
    }
  };
  const Broadcast outer = SyncEvent(*c.control, 1, 1, "", "outer;");
  EXPECT_TRUE(inner.verdict);
  // Comparing lengths checks that three answers were added to the right text and leaves the order
  // of hosts open.
  EXPECT_EQ(inner.collect.size(), std::string("inner;A;B;C;").size());
  EXPECT_EQ(outer.collect.size(), std::string("outer;A;B;C;").size());
  EXPECT_FALSE(outer.verdict);  // the nested answers count on top of the outer ones
}

TEST(SyncControlDispatch, HostThatDestroysItsOwnControlInTheEventStillAnswers) {
  // A baseline, so the check does not depend on instances that exist outside this test.
  const std::int32_t before = SyncControl::LiveInstances();
  Host a("A");
  auto closing = std::make_unique<Host>("B");
  closing->onCorvalen = [&](std::span<Variant> args) {
    args[5] = args[5].AsString() + "B;";
    closing->control.reset();  // the screen closes itself from its handler
  };
  const Broadcast result = SyncEvent(*a.control, 1, 1, "");
  EXPECT_TRUE(result.verdict);
  EXPECT_NE(result.collect.find("B;"), std::string::npos);
  // A's control is the one left. B's is gone, although the Host that owned it still exists.
  EXPECT_EQ(SyncControl::LiveInstances(), before + 1);
}

TEST(SyncControlDispatch, SenderDestroyedDuringItsOwnBroadcastReturnsItsVerdict) {
  auto sender = std::make_unique<Host>("S");
  Host other("O");
  // Kept as a raw pointer because sender->control is emptied while the call is running. The
  // control is gone once Invoke returns, so the pointer must not be used after that.
  Dispatch* control = sender->control.get();
  sender->onCorvalen = [&](std::span<Variant> args) {
    args[5] = "closed";
    sender->control.reset();  // the sending screen closes on its own message
  };
  std::array<Variant, 6> args{1, 1, 0, 0, "", ""};
  const Variant verdict = control->Invoke(0x60030007, InvokeKind::Method, args);
  EXPECT_EQ(verdict, Variant(true));  // the closing host finished its handler and answered
  EXPECT_EQ(args[5], Variant("closed"));
  EXPECT_EQ(sender->control, nullptr);
}

TEST(SyncControlDispatch, SinkMayDetachItselfDuringTheEvent) {
  Host a("A");
  a.onCorvalen = [&](std::span<Variant> args) {
    a.control->Unadvise();
    args[5] = "detached";  // the answer of the running event still counts
  };
  EXPECT_EQ(SyncEvent(*a.control, 1, 1, "").collect, "detached");
  // No sink is left for the second broadcast, so the empty text comes back and received stays at
  // one.
  EXPECT_EQ(SyncEvent(*a.control, 1, 1, "").collect, "");
  EXPECT_EQ(a.received.size(), 1u);
}

TEST(SyncControlDispatch, ErrorInASinkReachesTheCaller) {
  Host a("A");
  a.onCorvalen = [](std::span<Variant>) { throw Error(5, "failed in the host"); };
  EXPECT_EQ(ErrorNumberOf([&] { SyncEvent(*a.control, 1, 1, ""); }), 5);
  // The host stays attached and goes on recording; it merely stops raising.
  a.onCorvalen = {};
  EXPECT_TRUE(SyncEvent(*a.control, 1, 1, "").verdict);  // the hub is usable again
}

TEST(SyncControlDispatch, NestedBroadcastKeepsTheOuterHostsArgumentsAndAnswers) {
  Host a("A"), b("B"), c("C");
  for (Host* h : {&a, &b, &c}) AppendName(*h);
  Broadcast inner{};
  // Filled after the inner call has returned, to show that the outer event's arguments still hold
  // the outer values.
  std::vector<Variant> outerAfterNested;
  a.onCorvalen = [&](std::span<Variant> args) {
    // Message 1 is the outer broadcast and 9 the inner one, so the inner turn ends here and cannot
    // nest again.
    if (args[1].AsInteger() != 1) {  // the nested broadcast: append, B vetoes below
      args[5] = args[5].AsString() + "a;";
      return;
    }
    args[5] = args[5].AsString() + "A-before;";
    inner = SyncEvent(*a.control, 2, 9, "<id>inner</id>", "inner;");
    args[5] = args[5].AsString() + "A-after;";
    outerAfterNested.assign(args.begin(), args.end());
  };
  b.onCorvalen = [&](std::span<Variant> args) {
    args[5] = args[5].AsString() + "B;";
    if (args[1].AsInteger() == 9) args[6] = true;
  };
  const Broadcast outer = SyncEvent(*c.control, 1, 1, "<id>outer</id>", "outer;");
  // The inner broadcast runs through A, B and C while A is still in its outer turn. B and C get
  // the outer message afterwards, with both of A's additions in the text.
  EXPECT_EQ(inner.collect, "inner;a;B;C;");
  EXPECT_FALSE(inner.verdict);
  EXPECT_EQ(outer.collect, "outer;A-before;A-after;B;C;");
  ASSERT_EQ(outerAfterNested.size(), 7u);
  EXPECT_EQ(outerAfterNested[0], Variant(1));
  EXPECT_EQ(outerAfterNested[1], Variant(1));
  EXPECT_EQ(outerAfterNested[4], Variant("<id>outer</id>"));
  EXPECT_EQ(outerAfterNested[6], Variant(false));
  ASSERT_EQ(b.received.size(), 2u);  // the nested one first, then the outer one
  EXPECT_EQ(b.received[1][4], Variant("<id>outer</id>"));
  EXPECT_EQ(b.received[1][5], Variant("outer;A-before;A-after;"));
  EXPECT_EQ(b.received[1][6], Variant(false));  // B's inner veto does not leak into the outer
}

TEST(SyncControlDispatch, BroadcastAfterASinkRaisedMidWalkIsWhole) {
  Host a("A"), b("B"), c("C");
  for (Host* h : {&a, &b, &c}) AppendName(*h);
  // B stands between A and C, so when it raises A has already answered and C has not been called.
  // It also leaves a text and a cancel behind, which the next broadcast must not pick up.
  b.onCorvalen = [](std::span<Variant> args) {
    args[5] = args[5].AsString() + "B;";
    args[6] = true;
    throw Error(5, "failed in the host");
  };
  std::array<Variant, 6> args{1, 1, 10, 20, "<id>7</id>", "start;"};
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, args); }), 5);
  EXPECT_EQ(args[5], Variant("start;"));  // a failed call answers nothing
  // The error ends the walk, so hosts attached after B hear nothing.
  EXPECT_TRUE(c.received.empty());

  // Puts the plain appending handler back, so B answers again instead of raising.
  AppendName(b);
  const Broadcast again = SyncEvent(*a.control, 1, 1, "<id>8</id>", "again;");
  EXPECT_TRUE(again.verdict);
  EXPECT_EQ(again.collect, "again;A;B;C;");
  for (Host* h : {&a, &b, &c}) {
    EXPECT_EQ(h->received.back()[4], Variant("<id>8</id>")) << h->name;
    EXPECT_EQ(h->received.back()[6], Variant(false)) << h->name;
  }
}

// The two ways a host calls SyncEvent through _SyncControl: by member id, or as the typed call
// of the dual interface.
enum class Way { ByMemberId, Typed };

// One call reduced to values that can be compared, so a row of the table can state the expected
// result for both ways of calling.
struct Outcome {
  std::optional<bool> verdict;  // none when the call raised
  std::string collect;
  std::int32_t error = 0;
  // Compares the verdict, the text and the error number together, so one check covers the row.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Makes the same call in either way and folds the result, or the Error raised, into one Outcome.
// Since collect is taken by value, the typed call changes this local copy in place, while the call
// by member id leaves its answer in args[5].
Outcome CallSyncEvent(Way way, Dispatch& control, std::int32_t msg, std::string collect) {
  Outcome outcome;
  try {
    if (way == Way::ByMemberId) {
      // The array gets a copy of collect, so after an error the catch block still finds the text
      // as it was passed.
      std::array<Variant, 6> args{1, msg, 10, 20, "<id>7</id>", collect};
      outcome.verdict = control.Invoke(0x60030007, InvokeKind::Method, args).AsBool();
      outcome.collect = args[5].AsString();
    } else {
      SyncControlDual* typed = SyncControlDual::Of(control);
      EXPECT_NE(typed, nullptr);
      // The empty Outcome returned here equals no row of the table, so the caller's comparison
      // fails too.
      if (typed == nullptr) return outcome;
      outcome.verdict = typed->SyncEvent(1, msg, 10, 20, "<id>7</id>", collect);
      outcome.collect = collect;
    }
  } catch (const Error& e) {
    // The verdict stays empty, because the call raised before anything could be assigned to it.
    outcome.error = e.Number();
    outcome.collect = collect;  // what the typed caller's own text holds after the call
  }
  return outcome;
}

TEST(SyncControlDispatch, TypedCallDoesWhatTheCallByMemberIdDoes) {
  // B's reaction to the message: 1 answers, 2 answers and cancels, 3 answers and raises, 4
  // answers and closes the sender, the host the broadcast is sent from.
  struct Row {
    std::int32_t msg;
    std::string collect;
    Outcome expected;
  };
  // The rows for message 3 expect the text as it was passed, not "A;B;": what the hosts answered
  // before the error does not reach this caller, whichever way it calls.
  const std::vector<Row> rows{
      {1, "", {true, "A;B;C;", 0}},
      {1, "start;", {true, "start;A;B;C;", 0}},
      {2, "", {false, "A;B;C;", 0}},
      {3, "", {std::nullopt, "", 5}},
      {3, "start;", {std::nullopt, "start;", 5}},
      {4, "", {true, "A;B;C;", 0}},
  };
  for (const Way way : {Way::ByMemberId, Way::Typed}) {
    for (const Row& row : rows) {
      // Hosts are built anew for each row, because message 4 destroys A's control. They are
      // created in the order A, B, C, and the expected texts rely on that order.
      auto a = std::make_unique<Host>("A");
      Host b("B"), c("C");
      AppendName(*a);
      AppendName(c);
      // With message 4 the control is destroyed during the call, so this pointer is good for one
      // call.
      Dispatch* sender = a->control.get();
      b.onCorvalen = [&](std::span<Variant> args) {
        args[5] = args[5].AsString() + "B;";
        if (args[1].AsInteger() == 2) args[6] = true;
        if (args[1].AsInteger() == 3) throw Error(5, "failed in the host");
        if (args[1].AsInteger() == 4) a->control.reset();
      };
      const Outcome outcome = CallSyncEvent(way, *sender, row.msg, row.collect);
      const std::string where = std::string(way == Way::Typed ? "typed" : "by member id") +
                                ", message " + std::to_string(row.msg) + ", Collect \"" +
                                row.collect + "\"";
      EXPECT_EQ(outcome, row.expected) << where;
      // Message 3 raises in B, before C's turn; for the other messages C is called once, even
      // after a cancel or the sender's closing.
      EXPECT_EQ(c.received.size(), row.msg == 3 ? 0u : 1u) << where;
      if (!c.received.empty()) {
        EXPECT_EQ(c.received[0][0], Variant(1)) << where;
        EXPECT_EQ(c.received[0][3], Variant(20)) << where;
        EXPECT_EQ(c.received[0][4], Variant("<id>7</id>")) << where;
      }
    }
  }
}

TEST(SyncControlDispatch, OnlyTheSyncControlHasTheTypedCalls) {
  const std::unique_ptr<Dispatch> control = Catalogue::CreateObject("Corvalen.SyncControl");
  EXPECT_NE(SyncControlDual::Of(*control), nullptr);
  EXPECT_EQ(SyncControlDual::Of(*Catalogue::CreateObject("Corvalen.XMLPropertyLoader")), nullptr);
  // This sink answers to the event interface and not to the control's, so it has no typed calls
  // either.
  EventSink sink(*Catalogue::FindInterface("__SyncControl"), {});
  EXPECT_EQ(SyncControlDual::Of(sink), nullptr);
}

TEST(SyncControlDispatch, TypedSenderKeepsTheAnswersMadeBeforeASinkRaised) {
  // Created before A, so it answers first: "s;" becomes "s;T;", then A adds to the text and
  // raises.
  SyncControl typed([](CorvalenEvent& e) { e.Collect += "T;"; });
  Host a("A");
  a.onCorvalen = [](std::span<Variant> args) {
    args[5] = args[5].AsString() + "A;";
    throw Error(5, "failed in the host");
  };
  std::string collect = "s;";
  EXPECT_EQ(ErrorNumberOf([&] { typed.SyncEvent(1, 1, 0, 0, "", collect); }), 5);
  EXPECT_EQ(collect, "s;T;");  // as a typed host leaves it; the raising sink's answer is lost
}

// A sink of the host's own making, not an EventSink: its answers come in other kinds.
class LooseSink final : public Dispatch {
 public:
  // Names the event interface, because Advise refuses a sink that answers to another one.
  const InterfaceInfo& Interface() const override {
    return *Catalogue::FindInterface("__SyncControl");
  }
  // The arguments of the latest call, taken before the sink writes its answers.
  std::vector<Variant> seen;

 protected:
  // Leaves answers of the wrong kinds on purpose: what turns them into the declared text and
  // Boolean has to be the code that calls the sink.
  Variant InvokeMember(const MemberInfo&, std::span<Variant> args) override {
    seen.assign(args.begin(), args.end());
    args[5] = 42;      // an integer for the text
    args[6] = "True";  // text for the Boolean
    return {};
  }
};

TEST(SyncControlDispatch, SinkOfAnotherKindGetsDeclaredTypesAndItsAnswersConverted) {
  auto control = Catalogue::CreateObject("Corvalen.SyncControl");
  auto sink = std::make_shared<LooseSink>();
  control->Advise(sink);
  const Broadcast result = SyncEvent(*control, 3, 4, "<id>1</id>", "x");
  // The text "True" counts as a cancel once it is converted.
  EXPECT_FALSE(result.verdict);
  EXPECT_EQ(result.collect, "42");
  EXPECT_EQ(sink->seen, (std::vector<Variant>{3, 4, 10, 20, "<id>1</id>", "x", false}));
}

// A host whose sink takes the event as a CorvalenEvent.
struct EventHost {
  std::unique_ptr<Dispatch> control = Catalogue::CreateObject("Corvalen.SyncControl");
  std::function<void(CorvalenEvent&)> onCorvalen;  // empty: the host ignores the event
  // Holds copies of the event's fields, since the handler gets the event by reference and may
  // change it.
  struct Seen {
    std::int32_t handle, msg, param1, pram2;
    std::string delivery, collect;
    bool cancel;
  };
  std::vector<Seen> received;

  EventHost() { control->Advise(std::make_shared<CorvalenSink>(Recorder())); }
  // A sink that takes only the kinds in `taken`.
  explicit EventHost(MessageKinds taken) {
    control->Advise(std::make_shared<CorvalenSink>(taken, Recorder()));
  }

 private:
  // Makes the handler that both constructors attach. It copies the event before onCorvalen can
  // change it. It captures this, so an EventHost has to stay at one address while it is attached.
  CorvalenSink::Handler Recorder() {
    return [this](CorvalenEvent& e) {
      received.push_back({e.Handle, e.Msg, e.Param1, e.Pram2, e.Delivery, e.Collect, e.Cancel});
      if (onCorvalen) onCorvalen(e);
    };
  }
};

TEST(SyncControlDispatch, CorvalenSinkGetsTheEventAsArgumentSinksDoAndAnswersTheSameWay) {
  Host a("A");
  EventHost b;
  Host c("C");
  for (Host* h : {&a, &c}) AppendName(*h);
  b.onCorvalen = [](CorvalenEvent& e) {
    e.Collect += "B;";
    e.Delivery = "changed";  // its own copy: later hosts still get the caller's
    // Assigned for every message, so message 1 leaves Cancel false and message 2 sets it.
    e.Cancel = e.Msg == 2;
  };
  const Broadcast accepted = SyncEvent(*a.control, 77, 1, "<id>1</id>", "start;");
  EXPECT_TRUE(accepted.verdict);
  EXPECT_EQ(accepted.collect, "start;A;B;C;");
  ASSERT_EQ(b.received.size(), 1u);
  const EventHost::Seen& seen = b.received[0];
  EXPECT_EQ(std::tie(seen.handle, seen.msg, seen.param1, seen.pram2),
            std::make_tuple(77, 1, 10, 20));
  EXPECT_EQ(seen.delivery, "<id>1</id>");
  EXPECT_EQ(seen.collect, "start;A;");  // what the hosts before it answered
  EXPECT_FALSE(seen.cancel);
  // C comes after B, so this would read "changed" if B's assignment had been passed on.
  EXPECT_EQ(c.received[0][4], Variant("<id>1</id>"));

  const Broadcast vetoed = SyncEvent(*c.control, 1, 2, "", "");
  EXPECT_FALSE(vetoed.verdict);
  EXPECT_EQ(vetoed.collect, "A;B;C;");
  EXPECT_FALSE(b.received[1].cancel);  // Cancel starts false again

  // A turns "x;" into "x;A;", B empties it, and C appends to what is left, which gives "C;".
  b.onCorvalen = [](CorvalenEvent& e) { e.Collect.clear(); };
  EXPECT_EQ(SyncEvent(*a.control, 1, 1, "", "x;").collect, "C;");  // an emptied answer counts
}

// Every receiver sees the Collect the receivers before it left, whichever kind each is: an
// argument sink, a typed host, or a sink taking the event as a CorvalenEvent. Answers of the
// same length as the text before them show a frame that kept a stale copy.
TEST(SyncControlDispatch, EveryReceiverSeesTheCollectTheReceiversBeforeItLeft) {
  enum class Kind { Argument, Typed, Event };
  struct Step {
    Kind kind;
    std::optional<Variant> answer;  // what it leaves in Collect; none: Collect untouched
  };
  struct Row {
    const char* why;
    // The text the sender passes in, and so what the first receiver has to see.
    std::string start;
    std::vector<Step> steps;
    // One entry for each step: the Collect that step has to find when its turn comes.
    std::vector<std::string> seen;
  } rows[] = {
      {"a typed host between argument sinks",
       "",
       {{Kind::Argument, Variant("ab")}, {Kind::Typed, Variant("cd")}, {Kind::Argument, {}}},
       {"", "ab", "cd"}},
      {"an event sink between argument sinks",
       "s",
       {{Kind::Argument, Variant("ab")}, {Kind::Event, Variant("cd")}, {Kind::Argument, {}}},
       {"s", "ab", "cd"}},
      {"argument sinks after one another",
       "s",
       {{Kind::Argument, Variant("ab")},
        {Kind::Argument, {}},
        {Kind::Argument, Variant("")},
        {Kind::Argument, {}}},
       {"s", "ab", "ab", ""}},
      {"an answer of another kind, then a typed host that keeps it",
       "",
       {{Kind::Argument, Variant(42)}, {Kind::Typed, {}}, {Kind::Argument, {}}},
       {"", "42", "42"}},
      {"a typed host first, then argument sinks",
       "xy",
       {{Kind::Typed, Variant("zw")},
        {Kind::Argument, {}},
        {Kind::Argument, Variant("zw")},
        {Kind::Typed, Variant("uv")},
        {Kind::Argument, {}}},
       {"xy", "zw", "zw", "zw", "uv"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> seen;
    // Held by pointer so that the hosts keep their addresses while the vector grows, as their
    // sinks point back to them.
    std::vector<std::unique_ptr<Host>> argumentSinks;
    std::vector<std::unique_ptr<EventHost>> eventSinks;
    std::vector<std::unique_ptr<SyncControl>> typed;
    // The first argument sink's control sends the broadcast, so a row needs at least one Argument
    // step, at whatever place.
    Dispatch* sender = nullptr;
    // Receivers are created in the order of the steps, and the expected texts rely on their being
    // called in that order.
    for (const Step& step : row.steps) {
      // A typed host and an event sink read and answer the same event.
      const auto answerEvent = [&seen, &step](CorvalenEvent& e) {
        // Noted before answering, so seen holds what the earlier receivers left and not this one's
        // own answer.
        seen.push_back(e.Collect);
        if (step.answer) e.Collect = step.answer->Text();
      };
      switch (step.kind) {
        case Kind::Argument: {
          auto& host = *argumentSinks.emplace_back(std::make_unique<Host>("A"));
          // The step is captured by reference. It lives in rows, which outlasts the receivers made
          // for it.
          host.onCorvalen = [&seen, &step](std::span<Variant> args) {
            seen.push_back(args[5].AsString());
            if (step.answer) args[5] = *step.answer;
          };
          if (sender == nullptr) sender = host.control.get();
          break;
        }
        case Kind::Event:
          eventSinks.emplace_back(std::make_unique<EventHost>())->onCorvalen = answerEvent;
          break;
        case Kind::Typed:
          typed.push_back(std::make_unique<SyncControl>(answerEvent));
          break;
      }
    }
    ASSERT_NE(sender, nullptr) << row.why;
    // Twice: the second broadcast starts from the frames the first one left.
    for (int round = 0; round < 2; ++round) {
      // Emptied for each round, so the second broadcast is compared with the full list again.
      seen.clear();
      const Broadcast result = SyncEvent(*sender, 1, 1, "<id>1</id>", row.start);
      EXPECT_TRUE(result.verdict) << row.why;
      EXPECT_EQ(seen, row.seen) << row.why << ", broadcast " << round + 1;
      // When the last step leaves Collect alone, the caller gets what that step saw; otherwise it
      // gets that step's answer as text. In the first row nothing follows "cd", so "cd" is the
      // result.
      std::string last = row.seen.back();
      if (row.steps.back().answer) last = row.steps.back().answer->Text();
      EXPECT_EQ(result.collect, last) << row.why << ", broadcast " << round + 1;
    }
  }
}

TEST(SyncControlDispatch, CorvalenSinkThatRaisesAnswersNothingAndTheNextBroadcastIsWhole) {
  Host a("A");
  EventHost b;
  Host c("C");
  for (Host* h : {&a, &c}) AppendName(*h);
  // Changes the text, the delivery and Cancel before raising, so a leftover of any of the three
  // would show in the broadcast further down.
  b.onCorvalen = [](CorvalenEvent& e) {
    e.Collect += "B;";
    e.Delivery += "tail";
    e.Cancel = true;
    throw Error(5, "failed in the host");
  };
  std::array<Variant, 6> args{1, 1, 10, 20, "<id>7</id>", "start;"};
  EXPECT_EQ(ErrorNumberOf([&] { a.control->Invoke(0x60030007, InvokeKind::Method, args); }), 5);
  // A had already appended when B raised, yet the caller by member id gets its own text back
  // unchanged.
  EXPECT_EQ(args[5], Variant("start;"));
  EXPECT_TRUE(c.received.empty());

  // A typed sender keeps what the hosts before the raising sink answered, as with any sink.
  SyncControl typed([](CorvalenEvent& e) { e.Collect += "T;"; });
  std::string collect = "s;";
  EXPECT_EQ(ErrorNumberOf([&] { typed.SyncEvent(1, 1, 0, 0, "", collect); }), 5);
  // A's answer is kept, B's addition is dropped, and neither C nor the typed sender itself was
  // reached.
  EXPECT_EQ(collect, "s;A;");

  // B still records but no longer answers, so its name is missing from the text below.
  b.onCorvalen = {};
  const Broadcast again = SyncEvent(*a.control, 3, 1, "<id>8</id>", "again;");
  EXPECT_EQ(again.collect, "again;A;C;T;");
  EXPECT_TRUE(again.verdict);
  const EventHost::Seen& seen = b.received.back();
  EXPECT_EQ(seen.delivery, "<id>8</id>");
  EXPECT_EQ(seen.collect, "again;A;");
  EXPECT_FALSE(seen.cancel);
}

// A typed sender lends its own Collect to the event sinks too: one that raises leaves it as the
// hosts before it left it, whether that was empty or not, however the sink changed it.
TEST(SyncControlDispatch, CorvalenSinkThatRaisesLeavesATypedSendersCollectAsTheHostsBeforeIt) {
  struct Case {
    std::string start;                         // the sender's Collect
    std::string before;                        // what the typed host before the sink appends
    std::function<void(std::string&)> change;  // what the sink does to Collect before raising
  };
  // The changes grow, clear and replace the text. With 300 characters it is longer than a
  // std::string usually stores inline, so its buffer is likely to move, and restoring it must not
  // depend on the old one.
  const std::vector<Case> cases{
      {"", "", [](std::string& c) { c += "B;"; }},
      {"", "T;", [](std::string& c) { c.assign(300, 'b'); }},
      {"s;", "", [](std::string& c) { c.clear(); }},
      {"s;", "T;", [](std::string& c) { c.insert(0, 300, 'b'); }},
  };
  for (const Case& k : cases) {
    // Created before the sink, so its addition comes first: "s;" with "T;" gives "s;T;", which has
    // to survive the raise.
    SyncControl typed([&k](CorvalenEvent& e) { e.Collect += k.before; });
    EventHost sink;
    sink.onCorvalen = [&k](CorvalenEvent& e) {
      k.change(e.Collect);
      throw Error(5, "failed in the host");
    };
    std::string collect = k.start;
    EXPECT_EQ(ErrorNumberOf([&] { typed.SyncEvent(1, 1, 0, 0, "<id>1</id>", collect); }), 5);
    EXPECT_EQ(collect, k.start + k.before) << "start '" << k.start << "'";

    // The same sink now returns normally, so its addition must arrive on top of the typed host's.
    sink.onCorvalen = [](CorvalenEvent& e) { e.Collect += "B;"; };
    collect = k.start;
    EXPECT_TRUE(typed.SyncEvent(1, 1, 0, 0, "<id>2</id>", collect));
    EXPECT_EQ(collect, k.start + k.before + "B;");
  }
}

TEST(SyncControlDispatch, NestedBroadcastFromACorvalenSinkKeepsTheOuterEvent) {
  Host a("A");
  EventHost b;
  AppendName(a);
  Broadcast inner{};
  std::string outerDelivery;
  b.onCorvalen = [&](CorvalenEvent& e) {
    e.Collect += e.Msg == 1 ? "B-before;" : "b;";
    // B hears the inner message 9 as well. Returning here after "b;" keeps it from nesting again.
    if (e.Msg != 1) return;
    inner = SyncEvent(*b.control, 2, 9, "<id>inner</id>", "inner;");
    e.Collect += "B-after;";
    // Read after the inner call, whose delivery must not have taken the place of the outer one.
    outerDelivery = e.Delivery;
  };
  const Broadcast outer = SyncEvent(*a.control, 1, 1, "<id>outer</id>", "outer;");
  EXPECT_EQ(inner.collect, "inner;A;b;");
  EXPECT_EQ(outer.collect, "outer;A;B-before;B-after;");
  EXPECT_EQ(outerDelivery, "<id>outer</id>");
}

TEST(SyncControlDispatch, CorvalenSinkCalledByMemberIdConvertsItsArgumentsAndAnswers) {
  std::vector<EventHost::Seen> seen;
  // Attached to no control: the sink is itself a Dispatch, so it can be called by member id
  // directly.
  CorvalenSink sink([&](CorvalenEvent& e) {
    seen.push_back({e.Handle, e.Msg, e.Param1, e.Pram2, e.Delivery, e.Collect, e.Cancel});
    e.Collect += ";answered";
    e.Cancel = true;
  });
  // Compares addresses, not contents: the sink has to return the catalogue's own description.
  EXPECT_EQ(&sink.Interface(), Catalogue::FindInterface("__SyncControl"));
  // The text "3" and the number 4.0 become integers, and the 7 in the delivery's place becomes the
  // text "7". The caller's variants at these places keep their kinds.
  std::array<Variant, 7> args{"3", 4.0, 5, 6, 7, "x", false};
  sink.Invoke(1, InvokeKind::Method, args);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::tie(seen[0].handle, seen[0].msg, seen[0].param1, seen[0].pram2),
            std::make_tuple(3, 4, 5, 6));
  EXPECT_EQ(seen[0].delivery, "7");
  EXPECT_EQ(args[5], Variant("x;answered"));
  EXPECT_EQ(args[6], Variant(true));
  EXPECT_EQ(args[4], Variant(7));  // by value: left as it came

  // A sink without a handler accepts the event and does nothing, but an id the interface lacks is
  // still refused.
  CorvalenSink ignoring({});
  EXPECT_NO_THROW(ignoring.Invoke(1, InvokeKind::Method, args));
  EXPECT_EQ(ErrorNumberOf([&] { ignoring.Invoke(2, InvokeKind::Method, args); }), 438);
}

TEST(SyncControlDispatch, CorvalenSinkIsCalledOnlyForItsKindsAndAnswersTheOthersAsIfItReturned) {
  // The order of creation sets the order of the answers: 1, low, A, high, L. The expected texts
  // below are written in it.
  SyncControl first([](CorvalenEvent& e) { e.Collect += "1;"; });
  // Bits 2 and 5 stand for messages 2 and 5, and the false leaves out the kinds outside 0 to 31.
  EventHost low(MessageKinds{1U << 2 | 1U << 5, false});
  Host a("A");
  EventHost high(MessageKinds{0, true});  // only kinds outside 0 to 31
  SyncControl last([](CorvalenEvent& e) { e.Collect += "L;"; });
  low.onCorvalen = [](CorvalenEvent& e) {
    e.Collect += "low;";
    e.Cancel = e.Param1 == 1;
  };
  high.onCorvalen = [](CorvalenEvent& e) {
    e.Collect += "high;";
    e.Cancel = e.Param1 == 1;
  };
  a.onCorvalen = [](std::span<Variant> args) {
    args[5] = args[5].AsString() + "A;";
    args[6] = args[2].AsInteger() == 2;
  };
  // Param1 1: the kinded sinks' handlers cancel; 2: A cancels.
  const struct Row {
    std::int32_t msg, param1;
    // Messages 31 and 32 test the upper edge: 31 has a bit of its own, which neither sink has set,
    // while 32 goes to high. Below the range, -1 goes to high as well.
    bool lowCalled, highCalled;
    std::string collect;
    bool verdict;
  } rows[] = {
      {2, 0, true, false, "s;1;low;A;L;", true},    {5, 1, true, false, "s;1;low;A;L;", false},
      {3, 1, false, false, "s;1;A;L;", true},   // passed by: no cancel from its handler
      {3, 2, false, false, "s;1;A;L;", false},  // another's cancel still counts
      {0, 1, false, false, "s;1;A;L;", true},       {31, 1, false, false, "s;1;A;L;", true},
      {32, 1, false, true, "s;1;A;high;L;", false}, {40, 0, false, true, "s;1;A;high;L;", true},
      {-1, 0, false, true, "s;1;A;high;L;", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("Msg " + std::to_string(row.msg) + ", Param1 " + std::to_string(row.param1));
    // The hosts keep what they received in earlier rows, so the counts are compared with those
    // taken just before the call.
    const std::size_t lowBefore = low.received.size(), highBefore = high.received.size();
    std::array<Variant, 6> args{7, row.msg, row.param1, 0, "<id>1</id>", "s;"};
    const Variant verdict = a.control->Invoke(0x60030007, InvokeKind::Method, args);
    EXPECT_EQ(verdict, Variant(row.verdict));
    EXPECT_EQ(args[5], Variant(row.collect));
    ASSERT_EQ(low.received.size(), lowBefore + (row.lowCalled ? 1 : 0));
    ASSERT_EQ(high.received.size(), highBefore + (row.highCalled ? 1 : 0));
    if (row.lowCalled) {
      EXPECT_EQ(low.received.back().collect, "s;1;");
    }
    if (row.highCalled) {
      // High comes after A and finds its text there, with nothing in it from low, which was passed
      // by.
      EXPECT_EQ(high.received.back().collect, "s;1;A;");
    }
  }

  // The same through a typed sender, whose verdict is the hub's tally.
  std::string collect = "t;";
  EXPECT_TRUE(first.SyncEvent(1, 3, 0, 0, "", collect));
  EXPECT_EQ(collect, "t;1;A;L;");
}

TEST(SyncControlDispatch, NestedBroadcastOfAKindTheSinkDoesNotTakePassesItBy) {
  Host a("A");
  AppendName(a);
  // Bit 1 takes message 1 and not message 9, so the inner broadcast does not come back to this
  // sink, and its handler needs no check against nesting again.
  EventHost low(MessageKinds{1U << 1, false});
  EventHost every;
  every.onCorvalen = [](CorvalenEvent& e) { e.Collect += "E" + std::to_string(e.Msg) + ";"; };
  Broadcast inner{};
  std::string outerDelivery;
  low.onCorvalen = [&](CorvalenEvent& e) {
    e.Collect += "low;";
    inner = SyncEvent(*low.control, 2, 9, "<id>inner</id>", "inner;");
    e.Collect += "low-after;";
    outerDelivery = e.Delivery;
  };
  const Broadcast outer = SyncEvent(*a.control, 1, 1, "<id>outer</id>", "outer;");
  EXPECT_TRUE(inner.verdict);  // the sink passed by counts as answering
  EXPECT_EQ(inner.collect, "inner;A;E9;");
  // Low adds to the outer text before and after the inner call; the host after it then appends E1
  // to both additions.
  EXPECT_EQ(outer.collect, "outer;A;low;low-after;E1;");
  EXPECT_EQ(outerDelivery, "<id>outer</id>");
  EXPECT_EQ(low.received.size(), 1u);
  // The sink without a choice of kinds gets the inner message and then the outer one.
  EXPECT_EQ(every.received.size(), 2u);
}

TEST(SyncControlDispatch, CorvalenSinkCalledByMemberIdWithAKindItDoesNotTakeLeavesItsAnswers) {
  int calls = 0;
  CorvalenSink sink(MessageKinds{1U << 4, false}, [&](CorvalenEvent& e) {
    ++calls;
    e.Collect += ";answered";
    e.Cancel = true;
  });
  // Message 5 has a bit that is not set, 40 lies above the range and -4 below it. The last must
  // not be mistaken for message 4, the one this sink takes.
  for (const std::int32_t msg : {5, 40, -4}) {
    std::array<Variant, 7> args{3, msg, 0, 0, "d", "x", false};
    sink.Invoke(1, InvokeKind::Method, args);
    EXPECT_EQ(args[5], Variant("x")) << msg;
    EXPECT_EQ(args[6], Variant(false)) << msg;
  }
  EXPECT_EQ(calls, 0);
  std::array<Variant, 7> taken{3, "4", 0, 0, "d", "x", false};  // converted, then tested
  sink.Invoke(1, InvokeKind::Method, taken);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(taken[5], Variant("x;answered"));
  EXPECT_EQ(taken[6], Variant(true));
}

TEST(SyncControlDispatch, CorvalenSinkMayDestroyItsOwnControlDuringTheEvent) {
  EventHost a, b;
  b.onCorvalen = [&](CorvalenEvent& e) {
    b.control.reset();
    // Written after the control is gone: the event has to stay usable until the handler returns,
    // and the answer still has to reach the sender.
    e.Collect += "B;";
  };
  const Broadcast result = SyncEvent(*a.control, 1, 1, "", "");
  EXPECT_TRUE(result.verdict);
  EXPECT_EQ(result.collect, "B;");
  // B's sink went with its control and A has no handler, so the empty text comes back unchanged.
  EXPECT_EQ(SyncEvent(*a.control, 1, 1, "").collect, "");
  EXPECT_EQ(b.received.size(), 1u);
}

}  // namespace
}  // namespace corvalen
