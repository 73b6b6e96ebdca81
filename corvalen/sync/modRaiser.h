// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

namespace corvalen {

class clsRaiser;

// The hub state of one thread: the module's variables, of which every thread that creates
// controls has its own copy. Private to the library.
struct modRaiser {
  // The one shared raiser, created by the first control; kept until the thread ends.
  std::unique_ptr<clsRaiser> gobjRaiser;
  // Live controls on this thread.
  std::int32_t glngInstances = 0;
  // Answers with Cancel set, counted since the last SyncEvent began.
  std::int32_t glngCancelled = 0;
  // Answers with Cancel clear, counted since the last SyncEvent began.
  std::int32_t glngAccepted = 0;

  modRaiser() = default;
  modRaiser(const modRaiser&) = delete;
  modRaiser& operator=(const modRaiser&) = delete;
  // Runs when the thread ends: detaches the controls still alive so they never reach the
  // released raiser.
  ~modRaiser();

  // The calling thread's hub state, created on first use; nullptr once the thread has torn
  // it down (controls destroyed during thread or process teardown after it).
  static modRaiser* ThisThread() noexcept;
};

}  // namespace corvalen
