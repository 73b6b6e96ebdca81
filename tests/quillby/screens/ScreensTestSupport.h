// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quillby/protocol/CardPayload.h"
#include "quillby/screens/Form1.h"
#include "quillby/screens/Form2.h"
#include "quillby/screens/Form3.h"
#include "quillby/screens/Form4.h"
#include "quillby/screens/Forms.h"
#include "quillby/toolkit/Toolkit.h"
#include "tests/quillby/support/QtTestSupport.h"

namespace quillby {
// Readable failure messages for cards.
void PrintTo(const Card& card, std::ostream* os);
}  // namespace quillby

namespace quillby::test {

// The cards of the program's own three rows (ids "0" to "2").
inline const Card kCard0{"0", "test01", "test02", "test03", "test04"};
inline const Card kCard1{"1", "test11", "test12", "test13", "test14"};
inline const Card kCard2{"2", "test21", "test22", "test23", "test24"};

// The card a message carries.
Card CardOf(const Message& message);

// User actions, through the widgets.
void Press(toolkit::CommandButton& button);
void Tick(toolkit::CheckBox& box);
// Replaces the box's whole text by typing (the Change handler runs per keystroke).
void Type(toolkit::TextBox& box, const std::string& text);
// Gives the box the keyboard focus.
void Focus(toolkit::TextBox& box);
// The window's close button.
void CloseWindow(toolkit::Screen& screen);
// A click on a cell of grid row `row` (from 0).
void ChooseRow(toolkit::DataGrid& grid, int row);

// What the widgets show.
std::string Shown(const toolkit::TextBox& box);
bool ShownTicked(const toolkit::CheckBox& box);
std::string ShownCaption(const toolkit::Screen& screen);
template <class S>
Card ShownCard(const S& screen) {
  return Card{Shown(screen.Text0), Shown(screen.Text1), Shown(screen.Text2), Shown(screen.Text3),
              Shown(screen.Text4)};
}
// Every row of the grid as shown (five texts each), and the marked row (-1: none).
std::vector<std::vector<std::string>> GridRows(const toolkit::DataGrid& grid);
std::vector<std::string> GridHeadings(const toolkit::DataGrid& grid);
int GridCurrentRow(const toolkit::DataGrid& grid);

// Runs `whileOpen` inside the modal loop of the screen that `open` shows modally, and
// returns once `open` has returned. If the modal screen is still open 5 s after
// `whileOpen`, it is closed (and the test fails) so that no test can hang.
void WhileModal(const std::function<void()>& open,
                const std::function<void(toolkit::Screen& modal)>& whileOpen);

// The newest open screen of type T, or null.
template <class T>
T* Newest() {
  auto forms = OpenForms<T>();
  return forms.empty() ? nullptr : forms.back();
}

// Every screen test: message boxes answered and recorded, and nothing left open after it.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the start-up screen, as main does.
  Form3& OpenList();
  // Opens a detail screen of list row `row` through "詳細画面".
  Form1& OpenDetail(Form3& list, int row);
  // Opens the linked detail screen through "連動詳細画面" on list row `row`.
  Form4& OpenLinked(Form3& list, int row);
  // Opens a modeless update screen from a detail screen.
  Form2& OpenUpdate(DetailScreen& detail);

  MsgBoxRecorder msgBoxes;
};

// Closes every open screen and lets the toolkit drop what it no longer needs.
void CloseEverything();

}  // namespace quillby::test
