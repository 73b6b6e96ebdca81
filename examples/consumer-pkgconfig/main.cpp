// SPDX-License-Identifier: MIT
// A host with one control: it broadcasts a card record and reads what the receivers
// answered. Every host would embed its own control; this one receives its own broadcast.
#include <iostream>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

int main() {
  // Each receiver loads the record from its own copy of the payload.
  corvalen::SyncControl control([](corvalen::CorvalenEvent& e) {
    corvalen::XMLPropertyLoader card;
    card.XML(e.Delivery);
    e.Collect += "seen " + card.Prop("strName") + " (id " + card.Prop("id") + ")\n";
  });

  corvalen::XMLPropertyLoader card;
  card.Prop("id", 3);
  card.Prop("strName", "test21");
  std::string collect;
  const bool accepted = control.SyncEvent(/*pHandle*/ 1, /*Msg*/ 1, 0, 0, card.XML(), collect);
  std::cout << "accepted: " << accepted << "\n" << collect;

  // Every failure is a corvalen::Error with a number, a source and a description.
  try {
    card.XML("<not-closed>");
  } catch (const corvalen::Error& error) {
    std::cout << "refused: " << error.Number() << " " << error.Source() << "\n";
  }
  return accepted ? 0 : 1;
}
