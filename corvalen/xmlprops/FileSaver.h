// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvalen::xmlprops {

// Writes a whole file the way a save must: the file the path finally names (through any
// chain of symbolic links) is replaced atomically in its own folder, keeping its mode and,
// where the process may, its owner and group. The new content gets a name only once it is
// complete; a name left by a save that was killed is removed by the next save of that file.
// Where the folder cannot take a new file but the file itself may be written, the file is
// written in place, its new size reserved first so that running out of space leaves it whole.
class FileSaver {
 public:
  // Writes bytes as the file at path; raises kErrDom with the system's reason when it cannot
  // (a file its user may not write included), leaving any old file whole.
  static void Save(const std::string& path, std::string_view bytes);
};

}  // namespace corvalen::xmlprops
