// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "quillby/toolkit/Screen.h"

namespace quillby {

// The program's screens that exist now, open or not, in order of creation. Screens made
// and shown by other screens are reached through it (tests, the tour).
std::vector<toolkit::Screen*> Forms();

// The open screens of type T, in order of creation.
template <class T>
std::vector<T*> OpenForms() {
  std::vector<T*> result;
  for (toolkit::Screen* screen : Forms()) {
    if (auto* form = dynamic_cast<T*>(screen); form && form->Loaded()) result.push_back(form);
  }
  return result;
}

// Keeps its screen listed in Forms() for its own lifetime: a member of every screen.
class FormEntry {
 public:
  explicit FormEntry(toolkit::Screen& screen);
  ~FormEntry();
  FormEntry(const FormEntry&) = delete;
  FormEntry& operator=(const FormEntry&) = delete;

 private:
  toolkit::Screen* m_screen;
};

}  // namespace quillby
