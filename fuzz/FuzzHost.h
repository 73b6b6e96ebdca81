// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/xmlerror.h>

#include "fuzz/FuzzChecks.h"

namespace corvalen::fuzz {

// A host that installed its own libxml2 handlers: the library must never reach them.
inline void HostHandlerReached(void*, const char*, ...) {
  Broken("the library's libxml2 error reached the host's generic handler");
}
inline void HostStructuredHandlerReached(void*, xmlError*) {
  Broken("the library's libxml2 error reached the host's structured handler");
}
inline void InstallHostHandlers() {
  xmlSetGenericErrorFunc(nullptr, HostHandlerReached);
  xmlSetStructuredErrorFunc(nullptr, HostStructuredHandlerReached);
}

}  // namespace corvalen::fuzz
