// Assigning any text to XML: only corvalen::Error may come out, and what loads holds up.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  corvalen::XMLPropertyLoader loader;
  try {
    loader.XML(text);
  } catch (const corvalen::Error& e) {
    if (e.Number() != corvalen::ErrLibrary || e.Source() != "ExProperty") {
      corvalen::fuzz::Broken("an assignment failed with another error");
    }
    if (!loader.XML().empty()) corvalen::fuzz::Broken("a failed assignment kept a document");
    return 0;
  }
  if (loader.Bof() || loader.Eof()) corvalen::fuzz::Broken("no first item after an assignment");
  corvalen::fuzz::CheckLoaded(loader);
  return 0;
}
