// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillby/protocol/CardPayload.h"

namespace quillby::test::model {

// A reference model of the whole program: what every screen shows after each user action,
// written from the behaviour alone (no toolkit, no broadcasts).
enum class Kind { Detail, Linked, Update };

struct Screen {
  int key;  // the model's own name for the screen
  Kind kind;
  Card shown;               // the five boxes
  bool ticked = false;      // update screens: Check1
  bool fromLinked = false;  // update screens: opened from the linked screen
  bool modal = false;       // update screens: opened modally
};

class Program {
 public:
  Program();

  std::vector<Card> rows;       // the record set, ids "0".."2"
  int current = 0;              // the list's current row
  std::vector<Screen> screens;  // every open screen but the list, in opening order

  const Screen* Find(int key) const;
  // The modal update screen that is open, if any (it alone takes user input then).
  const Screen* Modal() const;

  void Arrow(int index);
  void ChooseRow(int row);
  // "詳細画面" / "連動詳細画面": the key of the screen opened, or none.
  std::optional<int> DetailButton();
  std::optional<int> LinkedButton();
  // An update screen from detail screen `detailKey`; returns its key.
  int OpenUpdate(int detailKey, bool modal);
  // Replaces field `field` (1..4) of update screen `key`.
  void Edit(int key, int field, const std::string& text);
  void Tick(int key);
  // "同期" of update screen `key`: the keys of the vetoing screens, empty when committed.
  std::vector<int> Sync(int key);
  // The user closes screen `key`, with everything that closes with it.
  void Close(int key);

 private:
  Screen* Get(int key);
  int m_nextKey = 1;
};

}  // namespace quillby::test::model
