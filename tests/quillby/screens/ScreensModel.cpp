// SPDX-License-Identifier: MIT
#include "tests/quillby/screens/ScreensModel.h"

#include <algorithm>

namespace quillby::test::model {

namespace {

// Boxes are numbered 1 to 4, and any other number lands on strFax. The id has no number, so an
// edit cannot move a screen to another card.
std::string& Field(Card& card, int field) {
  switch (field) {
    case 1:
      return card.strName;
    case 2:
      return card.strAddr;
    case 3:
      return card.strTel;
    default:
      return card.strFax;
  }
}

// Leaves the id alone, since Sync matches rows and screens by it.
void TakeValues(Card& into, const Card& from) {
  into.strName = from.strName;
  into.strAddr = from.strAddr;
  into.strTel = from.strTel;
  into.strFax = from.strFax;
}

}  // namespace

Program::Program()
    : rows{{"0", "test01", "test02", "test03", "test04"},
           {"1", "test11", "test12", "test13", "test14"},
           {"2", "test21", "test22", "test23", "test24"}} {}

const Screen* Program::Find(int key) const {
  for (const Screen& screen : screens) {
    if (screen.key == key) return &screen;
  }
  return nullptr;
}

// The key must belong to an open screen: Find returns null otherwise, and the callers dereference
// at once.
Screen* Program::Get(int key) { return const_cast<Screen*>(Find(key)); }

const Screen* Program::Modal() const {
  for (const Screen& screen : screens) {
    if (screen.modal) return &screen;
  }
  return nullptr;
}

void Program::Arrow(int index) {
  current = index == 0 ? std::max(0, current - 1) : std::min(2, current + 1);
  // The linked screen follows the arrows, not ChooseRow. Opened on row 0, it still shows card 0
  // after ChooseRow(2); Arrow(0) then takes it and the list to row 1.
  for (Screen& screen : screens) {
    if (screen.kind == Kind::Linked) screen.shown = rows[current];
  }
}

void Program::ChooseRow(int row) { current = row; }

std::optional<int> Program::DetailButton() {
  const Card& card = rows[current];
  // A card has at most one detail screen, which lets Close find its update screens by card id.
  for (const Screen& screen : screens) {
    if (screen.kind == Kind::Detail && screen.shown.id == card.id) return std::nullopt;
  }
  screens.push_back(Screen{m_nextKey, Kind::Detail, card});
  return m_nextKey++;
}

std::optional<int> Program::LinkedButton() {
  for (const Screen& screen : screens) {
    if (screen.kind == Kind::Linked) return std::nullopt;
  }
  screens.push_back(Screen{m_nextKey, Kind::Linked, rows[current]});
  return m_nextKey++;
}

int Program::OpenUpdate(int detailKey, bool modal) {
  // This refers into screens, so it is read before push_back, which may move the elements.
  const Screen& detail = *Find(detailKey);
  Screen update{m_nextKey, Kind::Update, detail.shown};
  update.fromLinked = detail.kind == Kind::Linked;
  update.modal = modal;
  screens.push_back(update);
  return m_nextKey++;
}

void Program::Edit(int key, int field, const std::string& text) {
  Screen& update = *Get(key);
  std::string& value = Field(update.shown, field);
  if (value != text) update.ticked = true;
  value = text;
}

void Program::Tick(int key) {
  Screen& update = *Get(key);
  update.ticked = !update.ticked;
}

std::vector<int> Program::Sync(int key) {
  const Card payload = Get(key)->shown;
  std::vector<int> vetoers;
  // Asks first and changes nothing on a veto. With update screens 3 and 4 of one card both ticked,
  // Sync(3) returns {4}; once 4 is unticked, it copies 3's values to the row and to every screen
  // of that card and clears both ticks.
  for (const Screen& screen : screens) {
    if (screen.kind == Kind::Update && screen.key != key && screen.ticked &&
        screen.shown.id == payload.id) {
      vetoers.push_back(screen.key);
    }
  }
  if (!vetoers.empty()) return vetoers;
  for (Card& row : rows) {
    if (row.id == payload.id) TakeValues(row, payload);
  }
  for (Screen& screen : screens) {
    if (screen.shown.id != payload.id) continue;
    TakeValues(screen.shown, payload);
    if (screen.kind == Kind::Update) screen.ticked = false;
  }
  return {};
}

void Program::Close(int key) {
  // A copy, because erase_if shifts the elements while the predicate still reads it.
  const Screen closing = *Find(key);
  std::erase_if(screens, [&](const Screen& screen) {
    if (screen.key == key) return true;
    if (screen.kind != Kind::Update) return false;
    if (closing.kind == Kind::Detail)
      return !screen.fromLinked && screen.shown.id == closing.shown.id;
    // Unlike a detail screen, the linked one takes its update screens along whatever card they
    // show, since it may have moved on since they opened.
    if (closing.kind == Kind::Linked) return screen.fromLinked;
    return false;
  });
}

}  // namespace quillby::test::model
