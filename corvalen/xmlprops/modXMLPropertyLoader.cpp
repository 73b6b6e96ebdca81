// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace corvalen::modXMLPropertyLoader {

// Wraps and unwraps markup as plain strings, without parsing: WrapTag puts a tag pair round a
// text, and InnerXML takes the outermost pair off.
std::string WrapTag(std::string_view text, std::string_view tag) {
  std::string wrapped;
  wrapped.reserve(text.size() + 2 * tag.size() + 5);
  wrapped += '<';
  wrapped += tag;
  wrapped += '>';
  wrapped += text;
  wrapped += "</";
  wrapped += tag;
  wrapped += '>';
  return wrapped;
}

std::string InnerXML(std::string_view text) {
  // For "<a>x</a>" p is 2, rest is "x</a>" and q is 1, leaving "x".
  const std::size_t p = text.find('>');
  std::string_view rest = p == std::string_view::npos ? text : text.substr(p + 1);
  const std::size_t q = rest.rfind('<');
  return std::string(q == std::string_view::npos ? std::string_view() : rest.substr(0, q));
}

}  // namespace corvalen::modXMLPropertyLoader
