// A program that knows libcorvalen only from its installed headers and package files.
#include <iostream>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/sync/SyncControl.h"

int main() {
  corvalen::SyncControl control([](corvalen::CorvalenEvent& e) { e.Collect += e.Delivery; });
  std::string collect;
  bool verdict = control.SyncEvent(1, 2, 3, 0, "seen", collect);
  std::cout << "verdict=" << verdict << " collect=" << collect << "\n";
  try {
    throw corvalen::Error(corvalen::ErrNoObject, "no object");
  } catch (const corvalen::Error& e) {
    return e.Number() == 91 && corvalen::Variant(42).Text() == "42" &&
                   corvalen::Catalogue::FindClass("Corvalen.SyncControl") != nullptr
               ? 0
               : 1;
  }
}
