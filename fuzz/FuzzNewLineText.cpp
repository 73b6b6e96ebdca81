// SPDX-License-Identifier: MIT
// NewLineText of any text: only the load error may come out, and what loads holds up.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalen::fuzz::InstallHostHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  corvalen::XMLPropertyLoader loader;
  try {
    loader.NewLineText(text);
  } catch (const corvalen::Error& e) {
    // 91: a wrapped text whose first child is an instruction named like the item.
    if ((e.Number() != corvalen::ErrLibrary || e.Source() != "ExProperty") &&
        e.Number() != corvalen::ErrNoObject) {
      corvalen::fuzz::Broken("NewLineText failed with another error");
    }
    return 0;
  }
  if (loader.Bof() || loader.Eof()) corvalen::fuzz::Broken("no first item after NewLineText");
  corvalen::fuzz::CheckLoaded(loader);
  return 0;
}
