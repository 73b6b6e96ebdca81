#pragma once

#include <libxml/tree.h>

#include <string>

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

  static XmlPath Named(std::string a) { return {Shape::Named, std::move(a), {}}; }
  static XmlPath NamedChild(std::string a, std::string b) {
    return {Shape::NamedChild, std::move(a), std::move(b)};
  }
  static XmlPath AnyChild(std::string a) { return {Shape::AnyChild, std::move(a), {}}; }

  // True when element, whose parent is parent, is selected by the path.
  bool Matches(const xmlNode* element, const xmlNode* parent) const {
    if (element->type != XML_ELEMENT_NODE) return false;
    if (shape == Shape::Named) return NameEquals(element, first);
    if (shape == Shape::NamedChild && !NameEquals(element, second)) return false;
    return parent && parent->type == XML_ELEMENT_NODE && NameEquals(parent, first);
  }

  friend bool operator==(const XmlPath&, const XmlPath&) = default;
};

}  // namespace corvalen::xmlprops
