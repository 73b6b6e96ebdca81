// SPDX-License-Identifier: MIT
// Model-based test: a seeded random driver applies user actions to the real screens, and
// after every step every open screen must show what the reference model says.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <map>
#include <random>
#include <sstream>
#include <utility>

#include "tests/quillby/screens/ScreensModel.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

using model::Kind;

// Each shard is one test parameter and runs 100 seeded sequences, so the suite covers 10 * 100 =
// 1000 seeds.
constexpr int kShards = 10;
constexpr int kSequencesPerShard = 100;
constexpr int kStepsPerBatch = 16;
const std::string kVetoLine = "同期依頼は以下のキャプションの画面でキャンセルされました。";

// Short texts from an alphabet with Japanese, blanks and markup characters.
std::string RandomText(std::mt19937& rng) {
  // Each piece is a whole UTF-8 character, so joining them never yields a broken one. The result
  // holds 0 to 4 pieces, and an empty text is a valid edit.
  static const std::vector<std::string> kPieces = {"a", "Z", "0", " ", "<", "&", "名", "住", "ー"};
  std::string text;
  const int length = static_cast<int>(rng() % 5);
  for (int i = 0; i < length; ++i) text += kPieces[rng() % kPieces.size()];
  return text;
}

// Keeps the real screens and the model in step. Each action is applied to both, then Resolve pairs
// newly opened screens with their model keys and Check compares everything, before the next action
// is drawn.
class Driver {
 public:
  Driver(std::uint32_t seed, int steps, Form3& list)
      : m_seed(seed), m_rng(seed), m_steps(steps), m_list(list) {}

  // Runs the whole sequence inside the application's event loop; returns the failure, or
  // an empty text.
  std::string Run() {
    QTimer::singleShot(0, [this] { Step(); });
    App().Run();
    return m_failure;
  }

 private:
  // Runs a batch of steps, each checked before the next; returning to the event loop only
  // between batches keeps repainting rare. A modal screen's Show runs the following steps
  // inside its own loop.
  void Step() {
    if (m_inAction) {  // an action is still on the stack; try again from the loop
      QTimer::singleShot(0, [this] { Step(); });
      return;
    }
    // The comparison comes before the end test, so the last action is checked too. Finish is
    // followed by a plain return: with no timer queued, none can fire on a driver that is gone.
    for (int n = 0; n < kStepsPerBatch; ++n) {
      Resolve();
      if (m_failure.empty()) Check();
      if (!m_failure.empty() || m_done >= m_steps) {
        Finish();
        return;
      }
      ++m_done;
      try {
        Act();
      } catch (const std::exception& error) {
        // Do does not reset the flag when its action throws. Left set, it would make every later
        // Step only queue itself again.
        m_inAction = false;
        Fail(std::string("exception: ") + error.what());
      }
      // The member is emptied before the press, because the Step running inside the modal loop
      // looks at it too. The timer must also be queued first: Press blocks until the modal screen
      // closes, and that queued Step is what goes on to drive and close it.
      if (toolkit::CommandButton* button = std::exchange(m_modalButton, nullptr)) {
        QTimer::singleShot(0, [this] { Step(); });
        Press(*button);  // returns once the modal screen has closed
        return;
      }
    }
    QTimer::singleShot(0, [this] { Step(); });
  }

  void Fail(const std::string& what) {
    // The first failure wins; later ones are mostly its consequences, such as screens left open
    // after an exception.
    if (!m_failure.empty()) return;
    std::ostringstream out;
    out << "seed " << m_seed << ", after step " << m_done << ": " << what
        << "\nsteps:" << m_log.str();
    m_failure = out.str();
  }

  // --- the user's actions ---

  void Act() {
    if (const model::Screen* modal = m_model.Modal()) {
      ActOnUpdate(model::Screen(*modal));  // the modal screen alone takes input
      return;
    }
    // These pointers lead into m_model.screens and hold only while the model is unchanged. Cases
    // that break out to draw again have not touched it, and those that change it return.
    std::vector<const model::Screen*> details, updates;
    for (const model::Screen& screen : m_model.screens) {
      (screen.kind == Kind::Update ? updates : details).push_back(&screen);
    }
    // Opening stops at 15 screens besides the list: with 14 one more may open, with 15 the opening
    // cases are drawn again.
    const bool crowded = m_model.screens.size() > 14;
    for (;;) {  // draw until an action applies; the arrows always do
      switch (m_rng() % 10) {
        case 0: {
          const int index = static_cast<int>(m_rng() % 2);
          Log() << (index == 0 ? "<<" : ">>");
          m_model.Arrow(index);
          Do([&] { Press(m_list.Command1[static_cast<std::int16_t>(index)]); });
          return;
        }
        case 1: {
          const int row = static_cast<int>(m_rng() % 3);
          Log() << "grid row " << row;
          m_model.ChooseRow(row);
          Do([&] { ChooseRow(m_list.DataGrid1, row); });
          return;
        }
        case 2:
          if (crowded) break;
          Log() << "詳細画面";
          Expect(m_model.DetailButton(), Kind::Detail);
          Do([&] { Press(m_list.Command2); });
          return;
        case 3:
          if (crowded) break;
          Log() << "連動詳細画面";
          Expect(m_model.LinkedButton(), Kind::Linked);
          Do([&] { Press(m_list.Command3); });
          return;
        case 4:
          if (details.empty() || crowded) break;
          {
            // A copy, because OpenUpdate appends to the vector that the pointer leads into.
            const model::Screen detail = *details[m_rng() % details.size()];
            const bool modal = m_rng() % 4 == 0;
            Log() << (modal ? "MODAL" : "MODELESS") << " update screen from " << Name(detail);
            Expect(m_model.OpenUpdate(detail.key, modal), Kind::Update);
            auto& button = static_cast<DetailScreen*>(m_real.at(detail.key))
                               ->*(modal ? &DetailScreen::Command1 : &DetailScreen::Command2);
            // Not pressed through Do: m_inAction would stay set for as long as the modal screen is
            // up, and the steps meant to run inside its loop would do nothing.
            if (modal) {
              m_modalButton = &button;  // pressed by Step, which then yields to its loop
            } else {
              Do([&] { Press(button); });
            }
          }
          return;
        case 5:
          if (m_model.screens.empty()) break;
          {
            const model::Screen screen = m_model.screens[m_rng() % m_model.screens.size()];
            Close(screen);
          }
          return;
        default:
          if (updates.empty()) break;
          ActOnUpdate(model::Screen(*updates[m_rng() % updates.size()]));
          return;
      }
    }
  }

  // Takes the screen by value, since Edit, Tick, Sync and Close change or erase the model's own
  // entry while the name and key are still needed. Of eight draws three edit, one ticks, one
  // closes and three synchronise.
  void ActOnUpdate(const model::Screen update) {
    auto& form = static_cast<Form2&>(*m_real.at(update.key));
    switch (m_rng() % 8) {
      case 0:
      case 1:
      case 2: {
        const int field = 1 + static_cast<int>(m_rng() % 4);
        std::string text = RandomText(m_rng);
        toolkit::TextBox* boxes[] = {&form.Text1, &form.Text2, &form.Text3, &form.Text4};
        // Makes sure the edit changes the box: an empty draw for an empty box becomes "x".
        if (text == boxes[field - 1]->Text()) text += "x";
        Log() << "edit Text" << field << " of " << Name(update) << " to '" << text << "'";
        m_model.Edit(update.key, field, text);
        Do([&] { Type(*boxes[field - 1], text); });
        return;
      }
      case 3:
        Log() << "tick " << Name(update);
        m_model.Tick(update.key);
        Do([&] { Tick(form.Check1); });
        return;
      case 4:
        Close(update);
        return;
      default: {
        Log() << "同期 on " << Name(update);
        const std::vector<int> vetoers = m_model.Sync(update.key);
        // One expected message box per vetoed request, listing the captions of all vetoing
        // screens. They are read before the button is pressed, from the state in which the veto is
        // decided.
        if (!vetoers.empty()) {
          std::vector<std::string> captions;
          for (int key : vetoers) captions.push_back(ShownCaption(*m_real.at(key)));
          m_expectedVetoes.push_back(captions);
        }
        Do([&] { Press(form.Command1); });
        return;
      }
    }
  }

  void Close(const model::Screen screen) {
    Log() << "close " << Name(screen);
    toolkit::Screen* real = m_real.at(screen.key);
    m_model.Close(screen.key);
    Do([&] { CloseWindow(*real); });
  }

  // Also runs after a failure, so the list is unloaded either way. Unloading it has to take every
  // other screen along; leftovers are reported and then closed, to keep them out of the next
  // sequence.
  void Finish() {
    Log() << "close the list";
    m_list.Unload();
    if (toolkit::OpenScreens() != 0) {
      Fail("screens left open after the list closed");
      CloseEverything();
    }
  }

  template <class F>
  void Do(F&& action) {
    m_inAction = true;
    action();
    m_inAction = false;
  }

  // Starts a new line headed by the step number. Expect writes to m_log directly instead, so that
  // its outcome continues the line of the action.
  std::ostream& Log() {
    m_log << "\n  " << m_done << ": ";
    return m_log;
  }

  std::string Name(const model::Screen& screen) const {
    const char* kind = screen.kind == Kind::Detail   ? "detail"
                       : screen.kind == Kind::Linked ? "linked"
                                                     : "update";
    return std::string(kind) + "#" + std::to_string(screen.key) + " (card " + screen.shown.id + ")";
  }

  // Without a key nothing is queued; should a screen open all the same, Check finds one open
  // screen too many.
  void Expect(std::optional<int> key, Kind kind) {
    if (key) m_pending.push_back({*key, kind});
    m_log << (key ? " -> opens #" + std::to_string(*key) : " -> opens nothing");
  }

  // --- comparing the program with the model ---

  static bool IsKind(toolkit::Screen* screen, Kind kind) {
    switch (kind) {
      case Kind::Detail:
        return dynamic_cast<Form1*>(screen) != nullptr;
      case Kind::Linked:
        return dynamic_cast<Form4*>(screen) != nullptr;
      default:
        return dynamic_cast<Form2*>(screen) != nullptr;
    }
  }

  // Gives the screens the model expects to have opened their real counterparts.
  void Resolve() {
    // The loop header has no increment: each pass either erases the entry, which yields the next
    // one, or returns with a failure.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      if (!m_model.Find(it->first)) {  // closed again before it was seen
        it = m_pending.erase(it);
        continue;
      }
      toolkit::Screen* found = nullptr;
      for (toolkit::Screen* screen : OpenForms<toolkit::Screen>()) {
        if (screen == &m_list || !IsKind(screen, it->second)) continue;
        bool known = false;
        // A screen already paired with another key is not the new one. This tells a second update
        // screen from the first, as both are a Form2.
        for (const auto& [key, real] : m_real) known = known || real == screen;
        if (!known) found = screen;
      }
      if (!found) {
        Fail("screen #" + std::to_string(it->first) + " did not open");
        return;
      }
      m_real[it->first] = found;
      it = m_pending.erase(it);
    }
  }

  void Check() {
    // Pointers to closed screens are dropped before the next action can open anything, so a new
    // screen at a reused address is not taken for a known one in Resolve.
    std::erase_if(m_real, [&](const auto& entry) { return !m_model.Find(entry.first); });
    // After the erase, m_real's keys are a subset of the model's, so equal sizes mean that every
    // model screen has its counterpart and the lookups below succeed.
    if (m_real.size() != m_model.screens.size()) return Fail("a screen the model has is missing");
    const auto open = OpenForms<toolkit::Screen>();
    // The one extra screen is the list, which the model does not keep among its screens.
    if (open.size() != m_model.screens.size() + 1) {
      return Fail("open screens: " + std::to_string(open.size()) +
                  ", model: " + std::to_string(m_model.screens.size() + 1));
    }
    const std::vector<std::vector<std::string>> rows = GridRows(m_list.DataGrid1);
    for (int r = 0; r < 3; ++r) {
      const Card& card = m_model.rows[r];
      if (rows.at(r) !=
          std::vector<std::string>{card.id, card.strName, card.strAddr, card.strTel, card.strFax}) {
        return Fail("grid row " + std::to_string(r));
      }
    }
    if (GridCurrentRow(m_list.DataGrid1) != m_model.current) return Fail("grid current row");
    if (ShownCard(m_list) != m_model.rows[m_model.current]) return Fail("list boxes");

    for (const model::Screen& screen : m_model.screens) {
      toolkit::Screen* real = m_real.at(screen.key);
      if (!real->Loaded()) return Fail(Name(screen) + " is closed");
      if (screen.kind == Kind::Update) {
        const auto& form = static_cast<const Form2&>(*real);
        if (ShownCard(form) != screen.shown) return Fail(Name(screen) + " boxes");
        if (ShownTicked(form.Check1) != screen.ticked) return Fail(Name(screen) + " Check1");
        if (form.glngKind != (screen.fromLinked ? KIND_LINKED_DETAIL : KIND_DETAIL)) {
          return Fail(Name(screen) + " glngKind");
        }
      } else {
        const auto& detail = static_cast<const DetailScreen&>(*real);
        if (ShownCard(detail) != screen.shown) return Fail(Name(screen) + " boxes");
        // The record is parsed again only when its text changed since the last step.
        auto read = m_records.find(screen.key);
        // The text is kept beside the card parsed from it and serves as the cache key. Entries of
        // closed screens may stay, as the model never gives a key out twice.
        if (read == m_records.end() || read->second.first != detail.gstrXML) {
          read = m_records
                     .insert_or_assign(screen.key,
                                       std::pair(detail.gstrXML, ReadCardPayload(detail.gstrXML)))
                     .first;
        }
        if (read->second.second != screen.shown) {
          return Fail(Name(screen) + " record differs from what it shows");
        }
      }
    }
    const bool linkedOpen = std::any_of(m_model.screens.begin(), m_model.screens.end(),
                                        [](const auto& s) { return s.kind == Kind::Linked; });
    // Fails in both directions: the instance must hold a record while the linked screen is open
    // and none while it is closed.
    if (Form4Instance().gstrXML.empty() == linkedOpen) return Fail("Form4's gstrXML");

    std::vector<ShownBox>& shown = m_boxes.boxes;
    // Equal counts also prove that a request without vetoers raised no box.
    if (shown.size() != m_expectedVetoes.size()) return Fail("message boxes");
    for (std::size_t i = 0; i < shown.size(); ++i) {
      std::string expected = kVetoLine + "\r\n";
      // The order of the captions is the hub's; compare as a set by trying each in turn.
      std::string remaining = shown[i].prompt;
      if (remaining.rfind(expected, 0) != 0) return Fail("veto box: " + shown[i].prompt);
      remaining.erase(0, expected.size());
      // Each caption found is cut out with its line break, two characters long. For captions A and
      // B a prompt tail of B, A shrinks to B and then to nothing; two screens with equal captions
      // need two lines.
      for (const std::string& caption : m_expectedVetoes[i]) {
        const auto at = remaining.find(caption + "\r\n");
        if (at == std::string::npos) return Fail("veto box lacks " + caption);
        remaining.erase(at, caption.size() + 2);
      }
      if (!remaining.empty()) return Fail("veto box names too much: " + shown[i].prompt);
    }
    // Both lists start empty for the next step, so a box is held against the action that raised
    // it.
    shown.clear();
    m_expectedVetoes.clear();
  }

  std::uint32_t m_seed;
  std::mt19937 m_rng;
  int m_steps;
  int m_done = 0;
  bool m_inAction = false;
  toolkit::CommandButton* m_modalButton = nullptr;
  Form3& m_list;
  model::Program m_model;
  // Model key to real screen; the pointers are not owned.
  std::map<int, toolkit::Screen*> m_real;
  std::map<int, std::pair<std::string, Card>> m_records;  // detail screens' last record read
  std::vector<std::pair<int, Kind>> m_pending;
  std::vector<std::vector<std::string>> m_expectedVetoes;
  MsgBoxRecorder m_boxes;
  std::ostringstream m_log;
  std::string m_failure;
};

// The driver compares what the widgets hold, never pixels: windows skip painting while the
// sequences run, which is most of the cost of a step otherwise.
class NoPainting : public QObject {
 public:
  // A filter on the application object sees the events of all widgets, so the application must
  // exist before the fixture is built.
  NoPainting() { QCoreApplication::instance()->installEventFilter(this); }
  ~NoPainting() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(object);
      // Disabling updates on a window covers its child widgets as well. The show event itself is
      // passed on; only paint events are swallowed.
      if (widget && widget->isWindow()) widget->setUpdatesEnabled(false);
    }
    return event->type() == QEvent::Paint;
  }
};

class ModelTest : public ScreensTest, public ::testing::WithParamInterface<int> {
  NoPainting m_noPainting;
};

TEST_P(ModelTest, EveryScreenShowsWhatTheModelSays) {
  for (int i = 0; i < kSequencesPerShard; ++i) {
    // Seeds do not overlap between shards: shard 0 has 1 to 100, shard 9 has 901 to 1000.
    const auto seed = static_cast<std::uint32_t>(GetParam() * kSequencesPerShard + i + 1);
    // Between 50 and 200 steps, drawn from a separate generator so that the driver's own sequence
    // is not advanced.
    const int steps = 50 + static_cast<int>(std::mt19937(seed ^ 0x9e3779b9u)() % 151);
    Form3& list = OpenList();
    Driver driver(seed, steps, list);
    const std::string failure = driver.Run();
    CloseEverything();
    // FAIL leaves the test body, so the shard's remaining sequences are skipped; the screens are
    // closed by then.
    if (!failure.empty()) FAIL() << failure;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, ModelTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace quillby::test
