// SPDX-License-Identifier: MIT
// LoadData of a file that another thread rewrites while it is read: never a crash, and what
// loads is what the file held before or after, never a mixture of the two.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

namespace {

const std::string& FilePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("fuzz_changing_file." + std::to_string(::getpid()) + ".xml"))
                                      .string();
  return path;
}

void WriteFile(std::string_view bytes) {
  const int fd = ::open(FilePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// The text a load of the file gives, or none when it fails.
std::optional<std::string> Load() {
  corvalen::XMLPropertyLoader loader;
  try {
    if (!loader.LoadData(FilePath())) return std::nullopt;
  } catch (const corvalen::Error&) {
    return std::nullopt;
  }
  return loader.XML();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalen::fuzz::InstallHostHandlers();
  return 0;
}

// The first byte splits the rest into the file before and after; the two differ in size, so
// a change is always seen in the file's status when not in what is read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.size() * data[0] / 256;
  const std::string before(rest.substr(0, split));
  std::string after(rest.substr(split));
  if (after.size() == before.size()) after += ' ';

  WriteFile(after);
  const std::optional<std::string> afterText = Load();
  WriteFile(before);
  const std::optional<std::string> beforeText = Load();

  std::thread writer([&] { WriteFile(after); });
  const std::optional<std::string> loaded = Load();
  writer.join();
  if (loaded && loaded != beforeText && loaded != afterText) {
    corvalen::fuzz::Broken("a file changed while it was read loaded as neither version");
  }
  ::unlink(FilePath().c_str());
  return 0;
}
