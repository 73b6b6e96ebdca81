// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include "corvalen/Error.h"

namespace corvalen {

// The number of the corvalen::Error that `action` raises, or 0 when it raises none.
inline std::int32_t ErrorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace corvalen
