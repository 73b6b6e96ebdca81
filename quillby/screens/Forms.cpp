// SPDX-License-Identifier: MIT
#include "quillby/screens/Forms.h"

#include <algorithm>

namespace quillby {
namespace {

std::vector<toolkit::Screen*>& Registry() {
  // Constructed before the first entry, so it outlives every screen, static ones included.
  static std::vector<toolkit::Screen*> screens;
  return screens;
}

}  // namespace

std::vector<toolkit::Screen*> Forms() { return Registry(); }

FormEntry::FormEntry(toolkit::Screen& screen) : m_screen(&screen) {
  Registry().push_back(m_screen);
}

FormEntry::~FormEntry() {
  auto& screens = Registry();
  screens.erase(std::remove(screens.begin(), screens.end(), m_screen), screens.end());
}

}  // namespace quillby
