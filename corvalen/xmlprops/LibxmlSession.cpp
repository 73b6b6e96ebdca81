// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/LibxmlSession.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <mutex>

namespace corvalen::xmlprops {

namespace {

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlError*) {}

}  // namespace

void LibxmlSession::Initialise() noexcept {
  // libxml2 2.9 sets up its dictionaries, locks and encodings lazily and without a lock:
  // two threads meeting there first can hang. Once, up front, it is safe.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

LibxmlSession::LibxmlSession() noexcept {
  Initialise();
  // These are libxml2's per-thread globals, read through its accessors.
  m_generic = xmlGenericError;
  m_genericContext = xmlGenericErrorContext;
  m_structured = xmlStructuredError;
  m_structuredContext = xmlStructuredErrorContext;
  xmlSetGenericErrorFunc(nullptr, Silent);
  xmlSetStructuredErrorFunc(nullptr, SilentStructured);
}

LibxmlSession::~LibxmlSession() {
  xmlSetGenericErrorFunc(m_genericContext, m_generic);
  xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
}

}  // namespace corvalen::xmlprops
