// SPDX-License-Identifier: MIT
// A program that knows libcorvalen only from its installed headers and package files.
#include <iostream>
#include <memory>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/Version.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/SyncControlDual.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

#if CORVALEN_VERSION !=                                                                           \
        CORVALEN_VERSION_MAJOR * 10000 + CORVALEN_VERSION_MINOR * 100 + CORVALEN_VERSION_PATCH || \
    CORVALEN_VERSION < 10000
#error "the version header does not give one comparable number"
#endif

// SyncEvent as the typed call of the control the catalogue makes: found across the library's
// boundary, answered by every live control.
bool TypedCallAnswers() {
  const std::unique_ptr<corvalen::Dispatch> object =
      corvalen::Catalogue::CreateObject("Corvalen.SyncControl");
  auto* const typed = corvalen::SyncControlDual::Of(*object);
  std::string collect;
  return typed != nullptr && typed->SyncEvent(1, 2, 3, 0, "typed", collect) && collect == "typed";
}

int main() {
  corvalen::SyncControl control([](corvalen::CorvalenEvent& e) { e.Collect += e.Delivery; });
  std::string collect;
  bool verdict = control.SyncEvent(1, 2, 3, 0, "seen", collect);
  namespace mod = corvalen::modXMLPropertyLoader;
  std::cout << "verdict=" << verdict << " collect=" << collect
            << " wrapped=" << mod::InnerXML(mod::WrapTag("<id>1</id>", "r"))
            << " standard=" << __cplusplus << "\n";
  try {
    throw corvalen::Error(corvalen::ErrNoObject, "no object");
  } catch (const corvalen::Error& e) {
    return e.Number() == 91 && corvalen::Variant(42).Text() == "42" &&
                   corvalen::Catalogue::FindClass("Corvalen.SyncControl") != nullptr &&
                   TypedCallAnswers()
               ? 0
               : 1;
  }
}
