// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace corvalen::fuzz {

// A broken promise of the loader: report it and stop, so libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// What must hold for any loader that has a document: the cursor and every item can be
// walked, every property read, and the text read back loads into a fresh loader.
inline void CheckLoaded(XMLPropertyLoader& loader) {
  const std::string text = loader.XML();
  if (loader.XML() != text) Broken("reading XML changed it");
  try {
    int items = 0;
    for (loader.MoveTo(0); !loader.Eof() && items < 64; loader.MoveNext(), ++items) {
      const std::int32_t count = loader.GetPropCnt();
      for (std::int32_t i = 0; i < count && i < 64; ++i) {
        const std::string name = loader.GetPropName(static_cast<std::int16_t>(i));
        if (name.empty()) Broken("a property without a name");
        if (!loader.HasProp(name)) Broken("HasProp misses a listed property");
        (void)loader.Prop(name);
      }
      if (loader.GetPropCnt() != count) Broken("reading an existing property added one");
    }
  } catch (const Error& e) {
    // Overflow of the 16-bit counter is the only error a walk of a loaded list can meet.
    if (e.Number() != ErrOverflow) Broken("walking the items failed");
  }
  XMLPropertyLoader again;
  try {
    again.XML(loader.XML());
  } catch (const Error& e) {
    // Two texts change form on the way back, as the record rules say: a first child that is
    // an instruction named like the item (no first item: 91), and a one-item list that comes
    // back flat, one level over flat form's depth.
    const bool changesForm = e.Number() == ErrNoObject ||
                             (e.Number() == ErrLibrary &&
                              e.Description().find("入れ子が深すぎます。") != std::string::npos);
    if (!changesForm) Broken("the text read back does not load");
  }
}

}  // namespace corvalen::fuzz
