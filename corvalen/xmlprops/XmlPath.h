// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

// The three path shapes the loader selects with, matching elements only.
struct XmlPath {
  enum class Shape {
    Named,       // "//" + first: every element named first
    NamedChild,  // "//" + first + "/" + second: elements named second whose parent is named first
    AnyChild,    // "//" + first + "/*": every element whose parent is named first
  };

  Shape shape = Shape::Named;
  std::string first;
  std::string second;

  // Names are taken without white space at their ends, as a path expression reads them:
  // "<a >" is an element named "a", and so is the name in "//a ".
  static XmlPath Named(std::string_view a) { return {Shape::Named, Trim(a), {}}; }
  static XmlPath NamedChild(std::string_view a, std::string_view b) {
    return {Shape::NamedChild, Trim(a), Trim(b)};
  }
  static XmlPath AnyChild(std::string_view a) { return {Shape::AnyChild, Trim(a), {}}; }

  // True when element, whose parent is parent, is selected by the path.
  bool Matches(const xmlNode* element, const xmlNode* parent) const {
    if (element->type != XML_ELEMENT_NODE) return false;
    if (shape == Shape::Named) return Is(element, first);
    if (shape == Shape::NamedChild && !Is(element, second)) return false;
    return parent && parent->type == XML_ELEMENT_NODE && Is(parent, first);
  }

  friend bool operator==(const XmlPath&, const XmlPath&) = default;

 private:
  // NameEquals for an element; a first byte that differs settles most of the elements a
  // selection walks past without measuring their names.
  static bool Is(const xmlNode* element, const std::string& name) {
    const bool plain = !element->ns || !element->ns->prefix;
    if (plain && element->name && !name.empty() && element->name[0] != name[0]) return false;
    return NameEquals(element, name);
  }

  static std::string Trim(std::string_view name) {
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t begin = name.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    return std::string(name.substr(begin, name.find_last_not_of(kSpace) - begin + 1));
  }
};

}  // namespace corvalen::xmlprops
