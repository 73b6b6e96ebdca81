// SPDX-License-Identifier: MIT
// Files: whatever loads is saved and loaded back unchanged, and any bytes in a file, under
// any declared encoding, load or fail without another error, a crash or a word to the host.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzDeclarations.h"
#include "fuzz/FuzzHost.h"

namespace {

const std::string& FilePath() {
  // TMPDIR on a memory file system keeps the saves' fsync cheap.
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("fuzz_save_load." + std::to_string(::getpid()) + ".xml"))
                                      .string();
  return path;
}

void SaveThenLoad(std::string_view text) {
  corvalen::XMLPropertyLoader loader;
  try {
    loader.XML(text);
  } catch (const corvalen::Error&) {
    return;
  }
  const std::string before = loader.XML();
  loader.SaveData(FilePath());
  corvalen::XMLPropertyLoader again;
  if (!again.LoadData(FilePath())) corvalen::fuzz::Broken("a saved file does not load");
  if (again.XML() != before) corvalen::fuzz::Broken("a saved file loads something else");
}

void LoadBytes(std::string_view bytes) {
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  corvalen::XMLPropertyLoader loader;
  bool loaded = false;
  try {
    loaded = loader.LoadData(FilePath());
  } catch (const corvalen::Error& e) {
    // 91: a wrapped text whose first child is an instruction named like the item.
    if ((e.Number() != corvalen::ErrLibrary || e.Source() != "ExProperty") &&
        e.Number() != corvalen::ErrNoObject) {
      corvalen::fuzz::Broken("a load failed with another error");
    }
    return;
  }
  if (loaded) corvalen::fuzz::CheckLoaded(loader);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalen::fuzz::InstallHostHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string declared =
      std::string(corvalen::fuzz::Declaration(data[0])) + std::string(body);
  switch (data[0] >> 6) {
    case 0:
      SaveThenLoad(body);
      break;
    case 1:
      SaveThenLoad(declared);
      break;
    case 2:
      LoadBytes(body);
      break;
    default:
      LoadBytes(declared);
      break;
  }
  ::unlink(FilePath().c_str());
  return 0;
}
