// SPDX-License-Identifier: MIT
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace corvalen::testing {

// Gives a test process a runtime folder of its own (XDG_RUNTIME_DIR, mode 0700) where it has
// none, and removes it when the process ends. Without one Qt warns on every start and falls
// back to a folder shared by every run of the user; under /tmp the path stays short enough
// for the 108 bytes of a socket address, whatever folder the build lives in.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    const char* given = ::getenv("XDG_RUNTIME_DIR");
    if (given != nullptr && *given != '\0') return;
    std::string pattern = "/tmp/corvalen-rt-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_path = pattern;
    ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::string m_path;
};

}  // namespace corvalen::testing
