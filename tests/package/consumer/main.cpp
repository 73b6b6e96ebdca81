// SPDX-License-Identifier: MIT
// A program that knows libcorvalen only from its installed headers and package files.
#include <iostream>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/Version.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

#if CORVALEN_VERSION !=                                                                           \
        CORVALEN_VERSION_MAJOR * 10000 + CORVALEN_VERSION_MINOR * 100 + CORVALEN_VERSION_PATCH || \
    CORVALEN_VERSION < 10000
#error "the version header does not give one comparable number"
#endif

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
                   corvalen::Catalogue::FindClass("Corvalen.SyncControl") != nullptr
               ? 0
               : 1;
  }
}
