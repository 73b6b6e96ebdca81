// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/xmlerror.h>

namespace corvalen::xmlprops {

// Brackets the library's own use of libxml2 on this thread. The first session in the
// process initialises libxml2 (once, whatever the thread); each session silences libxml2's
// per-thread error handlers, generic and structured, and gives the host's back at its end,
// so nothing is printed and a host's handler never sees the library's errors. Sessions
// nest. Raises nothing.
class LibxmlSession {
 public:
  LibxmlSession() noexcept;
  ~LibxmlSession();
  LibxmlSession(const LibxmlSession&) = delete;
  LibxmlSession& operator=(const LibxmlSession&) = delete;

  // Initialises libxml2 once for the whole process; later calls return at once.
  static void Initialise() noexcept;

 private:
  xmlGenericErrorFunc m_generic;
  void* m_genericContext;
  xmlStructuredErrorFunc m_structured;
  void* m_structuredContext;
};

}  // namespace corvalen::xmlprops
