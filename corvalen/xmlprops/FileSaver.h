// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvalen::xmlprops {

// Writes a whole file the way a save must: the regular file the path finally names (through
// any chain of symbolic links) is replaced atomically in its own folder, keeping its mode and,
// where the process may, its owner and group (the group alone when only that is allowed). The
// new content gets a name only once it is complete, a short one whatever the file's name; a
// name left by a save that was killed is removed by the next save into that folder.
// Where the folder cannot take a new file but the file itself may be written, the file is
// written in place: that is not atomic (a crash during it can leave the file partly new),
// but its new size is reserved first, so that running out of space leaves it whole.
// Anything else that is not a directory (a FIFO, a device, a socket) is written to as a
// stream where it opens for writing without waiting, and never replaced.
class FileSaver {
 public:
  // Writes bytes as the file at path; raises kErrDom with the system's reason when it cannot
  // (a file its user may not write, a path with a NUL in it included), leaving any old file
  // whole.
  static void Save(const std::string& path, std::string_view bytes);
};

}  // namespace corvalen::xmlprops
