// SPDX-License-Identifier: MIT
// Assigning any text to XML: only corvalen::Error may come out, what loads holds up, the
// host's libxml2 handlers hear nothing, and the encoding a declaration names changes nothing:
// the text with it loads exactly as with a declaration that names none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzDeclarations.h"
#include "fuzz/FuzzHost.h"

namespace {

// The text XML reads back after assigning text, or none when the assignment failed.
std::optional<std::string> Assigned(std::string_view text) {
  corvalen::XMLPropertyLoader loader;
  try {
    loader.XML(text);
  } catch (const corvalen::Error& e) {
    // 91: a wrapped text whose first child is an instruction named like the item.
    if ((e.Number() != corvalen::ErrLibrary || e.Source() != "ExProperty") &&
        e.Number() != corvalen::ErrNoObject) {
      corvalen::fuzz::Broken("an assignment failed with another error");
    }
    if (!loader.XML().empty()) corvalen::fuzz::Broken("a failed assignment kept a document");
    return std::nullopt;
  }
  if (loader.Bof() || loader.Eof()) corvalen::fuzz::Broken("no first item after an assignment");
  corvalen::fuzz::CheckLoaded(loader);
  return loader.XML();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalen::fuzz::InstallHostHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Half the inputs are taken as they are; the others get a declaration picked by their
  // first byte, and must load as they do under the declaration without an encoding.
  if (size == 0 || data[0] < 0x80) {
    (void)Assigned(text);
    return 0;
  }
  const std::string_view body = text.substr(1);
  const std::string declared =
      std::string(corvalen::fuzz::Declaration(data[0])) + std::string(body);
  const std::string plain = std::string(corvalen::fuzz::kDeclarations[0]) + std::string(body);
  if (Assigned(declared) != Assigned(plain)) {
    corvalen::fuzz::Broken("a declared encoding changed what an assigned text loads");
  }
  return 0;
}
