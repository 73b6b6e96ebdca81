// SPDX-License-Identifier: MIT
#pragma once

namespace startup {

// The descriptor on which a start-up child finds the write end of its parent's pipe;
// clear of the descriptors Qt opens.
inline constexpr int kReportFd = 100;

}  // namespace startup
