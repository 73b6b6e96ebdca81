// SPDX-License-Identifier: MIT
// Each screen's routing table against the protocol: which messages a screen takes, and that
// a message it skips (answered by the toolkit before any text changes hands) is one its
// handler would have left alone, answering as the skip does.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quillby/protocol/Messages.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

// A screen whose routing is called straight, as the toolkit calls it.
template <class Form>
class Routed : public Form {
 public:
  using Form::IgnoresBroadcast;
  using Form::SyncControl1_Corvalen;
  using Form::TakenMessages;
};

// Everything a handler could change on a screen, the list's record set included.
struct Seen {
  bool loaded = false;
  std::string caption;
  Card shown;
  std::string xml;
  bool ticked = false;
  std::vector<std::vector<std::string>> rows;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen SeenOn(Form3& list) {
  return {list.Loaded(), ShownCaption(list), ShownCard(list), {}, false, GridRows(list.DataGrid1)};
}
Seen SeenOn(DetailScreen& detail) {
  return {detail.Loaded(), ShownCaption(detail), ShownCard(detail), detail.gstrXML, false, {}};
}
Seen SeenOn(Form2& update) {
  return {update.Loaded(), ShownCaption(update),       ShownCard(update),
          update.gstrXML,  ShownTicked(update.Check1), {}};
}

// What the protocol has each kind of screen react to (everything else it ignores).
enum class Kind { List, Detail, Linked, UpdateOfDetail, UpdateOfLinked };

bool Takes(Kind kind, std::int32_t Msg, std::int32_t Param1, bool own) {
  const bool commit = Msg == MSG_UPDATE && Param1 == PHASE_COMMIT;
  switch (kind) {
    case Kind::List:
      return Msg == MSG_DETAIL_CLOSED || commit;
    case Kind::Detail:
      return !own && (Msg == MSG_CLOSE_ALL || commit || Msg == MSG_FIND_DETAIL);
    case Kind::Linked:
      return !own && (Msg == MSG_CLOSE_ALL || commit || Msg == MSG_SELECT);
    case Kind::UpdateOfDetail:
    case Kind::UpdateOfLinked: {
      const std::int32_t opener = kind == Kind::UpdateOfDetail ? KIND_DETAIL : KIND_LINKED_DETAIL;
      return !own &&
             (Msg == MSG_CLOSE_ALL || commit || (Msg == MSG_UPDATE && Param1 == PHASE_ASK) ||
              (Msg == MSG_DETAIL_CLOSED && Param1 == opener));
    }
  }
  return false;
}

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::List:
      return "list";
    case Kind::Detail:
      return "detail";
    case Kind::Linked:
      return "linked detail";
    case Kind::UpdateOfDetail:
      return "update screen of a detail screen";
    case Kind::UpdateOfLinked:
      return "update screen of the linked detail screen";
  }
  return "";
}

class RoutingTest : public ScreensTest {
 protected:
  // Every (message, Param1, own handle, payload) case on one screen: the screen takes exactly
  // what the protocol gives it, and a message it skips changes nothing when handed to the
  // handler anyway, which answers it as the skip does (no cancel, Collect unchanged).
  template <class Screen>
  void CheckEveryCase(Kind kind, Screen& screen) {
    SCOPED_TRACE(NameOf(kind));
    const std::array<std::string, 4> payloads{CardPayload(kCard1), CardPayload(kCard2),
                                              IdPayload(kCard1.id), "<not a card"};
    int skipped = 0;
    for (std::int32_t Msg = 0; Msg <= MSG_CLOSE_ALL + 1; ++Msg) {
      for (const std::int32_t Param1 : {-1, 0, 1, 2}) {
        for (const bool own : {false, true}) {
          SCOPED_TRACE("Msg " + std::to_string(Msg) + ", Param1 " + std::to_string(Param1) +
                       (own ? ", own handle" : ", another handle"));
          const std::int32_t Handle = own ? screen.hWnd() : screen.hWnd() + 7;
          const bool skips = screen.IgnoresBroadcast(Handle, Msg, Param1);
          EXPECT_EQ(!skips, Takes(kind, Msg, Param1, own));
          // A kind the screen's control drops unread must be one the screen skips.
          EXPECT_TRUE(skips || screen.TakenMessages().Has(Msg));
          if (!skips) continue;
          ++skipped;
          for (const std::string& payload : payloads) {
            const Seen before = SeenOn(screen);
            std::string collect = "earlier answer";
            corvalen::CorvalenEvent event{Handle, Msg, Param1, 0, payload, collect};
            screen.SyncControl1_Corvalen(event);
            EXPECT_FALSE(event.Cancel) << payload;
            EXPECT_EQ(collect, "earlier answer") << payload;
            EXPECT_EQ(SeenOn(screen), before) << payload;
          }
        }
      }
    }
    EXPECT_GT(skipped, 0);
  }

  template <class Form>
  Routed<Form>& OpenRouted(const Card& card) {
    auto& screen = toolkit::New<Routed<Form>>();
    screen.gstrXML = CardPayload(card);
    screen.Show();
    return screen;
  }
};

TEST_F(RoutingTest, EveryScreenTakesWhatTheProtocolGivesItAndSkipsOnlyWhatItsHandlerLeaves) {
  auto& list = toolkit::New<Routed<Form3>>();
  list.Show();
  CheckEveryCase(Kind::List, list);

  CheckEveryCase(Kind::Detail, OpenRouted<Form1>(kCard1));
  CheckEveryCase(Kind::Linked, OpenRouted<Form4>(kCard1));

  auto& ofDetail = OpenRouted<Form2>(kCard1);
  Tick(ofDetail.Check1);  // a ticked box is what an ask would veto with
  CheckEveryCase(Kind::UpdateOfDetail, ofDetail);

  auto& ofLinked = toolkit::New<Routed<Form2>>();
  ofLinked.gstrXML = CardPayload(kCard1);
  ofLinked.glngKind = KIND_LINKED_DETAIL;
  ofLinked.Show();
  CheckEveryCase(Kind::UpdateOfLinked, ofLinked);
}

}  // namespace
}  // namespace quillby::test
