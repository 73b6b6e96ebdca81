// SPDX-License-Identifier: MIT
#include "corvalen/sync/modRaiser.h"

#include "corvalen/sync/clsRaiser.h"

namespace corvalen {

namespace {
// Trivially destructible, so it stays readable after the hub state itself is destroyed: a
// control with static storage on the main thread is destroyed after every thread_local.
thread_local bool tHubGone = false;
}  // namespace

modRaiser::~modRaiser() {
  tHubGone = true;
  if (gobjRaiser) gobjRaiser->DetachAll();
}

modRaiser* modRaiser::ThisThread() noexcept {
  if (tHubGone) return nullptr;
  static thread_local modRaiser state;
  return &state;
}

}  // namespace corvalen
