// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/VariantPrinter.h"

namespace corvalen::testing {

// What an action raised: number, source and description; all empty when it raised nothing.
struct Raised {
  std::int32_t number = 0;
  std::string source;
  std::string description;
  friend bool operator==(const Raised&, const Raised&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Raised& r) {
    return os << r.number << " [" << r.source << "] " << r.description;
  }
};

inline Raised RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return {e.Number(), e.Source(), e.Description()};
  }
  return {};
}

inline const Raised kOffItems{ErrLibrary, "", "BOF/EOFの可能性があります"};
inline const Raised kBlankName{ErrLibrary, "", "指定した名前が空白です。"};
inline const Raised kLoadFailedAlone{ErrLibrary, "ExProperty",
                                     "拡張プロパティの読み込みに失敗しました。"};
inline constexpr std::int32_t kErrDom = -2147467259;

// True when e is the load error followed by CR LF and a non-empty reason.
inline bool IsLoadFailedWithReason(const Raised& e) {
  const std::string head = kLoadFailedAlone.description + "\r\n";
  return e.number == ErrLibrary && e.source == "ExProperty" && e.description.size() > head.size() &&
         e.description.compare(0, head.size(), head) == 0;
}

// Every item from the cursor's start, each as its (name, text) properties; walks with
// Eof/MoveNext and reads names with GetPropName, values with Prop.
using Item = std::vector<std::pair<std::string, std::string>>;
inline std::vector<Item> Walk(XMLPropertyLoader& loader) {
  std::vector<Item> items;
  loader.MoveTo(0);
  while (!loader.Eof()) {
    Item item;
    const std::int32_t count = loader.GetPropCnt();
    for (std::int16_t i = 0; i < count; ++i) {
      std::string name = loader.GetPropName(i);
      item.emplace_back(name, name.empty() ? "" : loader.Prop(name));
    }
    items.push_back(std::move(item));
    loader.MoveNext();
  }
  loader.MoveTo(0);
  return items;
}

}  // namespace corvalen::testing
