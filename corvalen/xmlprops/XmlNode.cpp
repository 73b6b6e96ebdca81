// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlNode.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>

#include "corvalen/xmlprops/LibxmlHandles.h"
#include "corvalen/xmlprops/LibxmlSession.h"

namespace corvalen::xmlprops {

namespace {

// The view borrows the node's bytes, so it lasts no longer than the name or prefix it was made
// from. Null becomes an empty view.
std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Null means unprefixed: no namespace at all, or a default one, whose prefix is null. Both callers
// check for XML_ELEMENT_NODE first, as some libxml2 node kinds have no ns field.
const xmlChar* Prefix(const xmlNode* element) {
  return element->ns ? element->ns->prefix : nullptr;
}

// Chosen by type because libxml2's own names differ: its text nodes are called "text". Unprefixed
// elements and instructions fall through to the stored name.
std::string_view FixedName(const xmlNode* node) {
  switch (node->type) {
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
      return "#document";
    default:
      return View(node->name);
  }
}

// An empty node may have null content, which adds nothing.
void AppendCharacterData(std::string& out, const xmlNode* node) {
  if (node->content) out.append(reinterpret_cast<const char*>(node->content));
}

}  // namespace

std::string NodeName(const xmlNode* node) {
  if (node->type == XML_ELEMENT_NODE) {
    if (const xmlChar* prefix = Prefix(node)) {
      std::string name(View(prefix));
      name += ':';
      name += View(node->name);
      return name;
    }
  }
  return std::string(FixedName(node));
}

bool NameEquals(const xmlNode* node, std::string_view name) {
  if (node->type == XML_ELEMENT_NODE) {
    if (const xmlChar* prefix = Prefix(node)) {
      std::string_view p = View(prefix);
      // The size test comes first and keeps name[p.size()] in range. For "a:b" and prefix "a": 3 >
      // 1, name[1] is ':', and the rest, "b", is compared with the local name.
      return name.size() > p.size() && name.substr(0, p.size()) == p && name[p.size()] == ':' &&
             name.substr(p.size() + 1) == View(node->name);
    }
  }
  return FixedName(node) == name;
}

std::string TextOf(const xmlNode* node) {
  std::string out;
  switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      AppendCharacterData(out, node);
      return out;
    case XML_ELEMENT_NODE:
      break;
    default:
      return out;
  }
  // Walk the element's subtree without recursion; only elements are entered.
  const xmlNode* current = node->children;
  // Comments, instructions and entity references inside the element add nothing.
  while (current) {
    if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) {
      AppendCharacterData(out, current);
    } else if (current->type == XML_ELEMENT_NODE && current->children) {
      current = current->children;
      continue;
    }
    // Climbs until an ancestor has a next sibling, and stops at node before its own siblings are
    // looked at. In <a><b>x</b>y</a> it adds x, climbs to b, steps to y, climbs to a and returns
    // "xy".
    while (!current->next) {
      current = current->parent;
      if (current == node) return out;
    }
    current = current->next;
  }
  return out;
}

bool IsWhiteSpace(std::string_view text) noexcept {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

bool IsXmlText(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
      continue;
    }
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its extra bytes must all fit before p[i] is read.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Indexed by extra, so entry 0 is unused. C0 80 decodes to 0, below 0x80, and is refused.
    if (cp < kMinimum[extra] || cp > 0x10FFFF) return false;  // overlong or too large
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    p += extra + 1;
  }
  return true;
}

// XmlNode.h writes the number out; the build stops if libxml2's limit differs.
static_assert(kMaxValueLength == XML_MAX_TEXT_LENGTH);

bool IsPlainName(std::string_view name) noexcept {
  if (name.empty() || name.size() > 1000) return false;
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  if (!letter(name[0])) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsXmlName(std::string_view name) {
  if (IsPlainName(name)) return true;
  // A NUL would end copy.c_str() early and let the rest of the name go unchecked.
  if (name.empty() || name.size() > XML_MAX_NAME_LENGTH ||
      name.find('\0') != std::string_view::npos || !IsXmlText(name))
    return false;
  std::string copy(name);
  if (xmlValidateName(reinterpret_cast<const xmlChar*>(copy.c_str()), 0) != 0) return false;
  if (name.find(':') == std::string_view::npos) return true;
  // The parser reads names as prefix:local and recovers from some names that are valid but
  // not such (a second colon before a character that cannot start a name): only a name it
  // reads back whole may be written.
  const std::string element = "<" + copy + "/>";
  LibxmlSession session;
  // An undeclared prefix is a namespace error that still yields a document, with the whole "p:b"
  // as the element's name; "xml:b" gets a real prefix. NameEquals handles both.
  DocPtr doc(xmlReadMemory(element.data(), static_cast<int>(element.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  return root && NameEquals(root, name);
}

}  // namespace corvalen::xmlprops
