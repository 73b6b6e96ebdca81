// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlWriter.h"

#include <libxml/tree.h>

#include <new>
#include <string>
#include <string_view>

#include "corvalen/xmlprops/LibxmlHandles.h"
#include "corvalen/xmlprops/LibxmlSession.h"
#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

namespace {

// Turns a libxml2 tree back into markup, appending to a string the caller owns, so what it already
// holds stays in front. AppendDocumentText hands each top-level node to AppendMarkup, which walks
// the subtree, writes elements through AppendStartTag and AppendEndTag and passes other nodes to
// AppendLeaf. Text and attribute values go through escaping, while comments, CDATA and processing
// instructions are copied as they stand. A document type is left to libxml2's own serialiser.
std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void AppendQualifiedName(std::string& out, const xmlNs* ns, const xmlChar* name) {
  if (ns && ns->prefix) {
    out += View(ns->prefix);
    out += ':';
  }
  out += View(name);
}

enum class Escape { Text, Attribute };

// The reference that stands for c, or "" when c is written as itself. An attribute also
// escapes the quote and the white space that attribute normalisation would change.
std::string_view Reference(char c, Escape where) {
  const bool attribute = where == Escape::Attribute;
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\r':
      return "&#13;";
    case '"':
      return attribute ? "&quot;" : "";
    case '\t':
      return attribute ? "&#9;" : "";
    case '\n':
      return attribute ? "&#10;" : "";
    default:
      return {};
  }
}

// Copies unescaped runs whole: start marks the first byte not yet written. For "a<b" the reference
// at i = 1 flushes "a", adds "&lt;" and sets start to 2; the append after the loop writes "b".
// Going byte by byte cannot split a UTF-8 character, since the bytes of a multi-byte one never
// equal an ASCII character.
void AppendEscaped(std::string& out, std::string_view text, Escape where) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view reference = Reference(text[i], where);
    if (reference.empty()) continue;
    out.append(text, start, i - start);
    out += reference;
    start = i + 1;
  }
  out.append(text, start, std::string_view::npos);
}

void AppendEscapedText(std::string& out, std::string_view text) {
  if (IsWhiteSpace(text)) {
    // The parser drops white-space-only text; references keep it a value.
    for (char c : text) {
      switch (c) {
        case ' ':
          out += "&#32;";
          break;
        case '\t':
          out += "&#9;";
          break;
        case '\n':
          out += "&#10;";
          break;
        // Stands for the carriage return, so the switch relies on IsWhiteSpace accepting nothing
        // beyond the four XML space characters.
        default:
          out += "&#13;";
          break;
      }
    }
    return;
  }
  AppendEscaped(out, text, Escape::Text);
}

void AppendEscapedAttribute(std::string& out, std::string_view text) {
  AppendEscaped(out, text, Escape::Attribute);
}

void AppendAttributeValue(std::string& out, const xmlAttr* attr) {
  for (const xmlNode* part = attr->children; part; part = part->next) {
    // A reference kept as a node is written back by name; escaping it as text would turn its '&'
    // into "&amp;".
    if (part->type == XML_ENTITY_REF_NODE) {
      out += '&';
      out += View(part->name);
      out += ';';
    } else {
      AppendEscapedAttribute(out, View(part->content));
    }
  }
}

// libxml2 keeps a namespace declaration's value as it keeps an attribute value that it does
// not expand: every '&' of the value as "&#38;". The value is that with each turned back.
std::string NamespaceValue(std::string_view kept) {
  std::string value;
  value.reserve(kept.size());
  for (std::size_t at; (at = kept.find("&#38;")) != std::string_view::npos;) {
    value.append(kept, 0, at);
    value += '&';
    // Skips the five characters of "&#38;". The restored '&' is not scanned again, so "&#38;#38;"
    // gives "&#38;" and not "&".
    kept.remove_prefix(at + 5);
  }
  value.append(kept);
  return value;
}

// Leaves the tag without its closing bracket, because AppendMarkup chooses between ">" and "/>" by
// whether the element has children.
void AppendStartTag(std::string& out, const xmlNode* element) {
  out += '<';
  AppendQualifiedName(out, element->ns, element->name);
  for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
    out += " xmlns";
    if (ns->prefix) {
      out += ':';
      out += View(ns->prefix);
    }
    out += "=\"";
    // The value is turned back before it is escaped; otherwise a kept "&#38;" would come out as
    // "&amp;#38;".
    AppendEscapedAttribute(out, NamespaceValue(View(ns->href)));
    out += '"';
  }
  for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
    out += ' ';
    AppendQualifiedName(out, attr->ns, attr->name);
    out += "=\"";
    AppendAttributeValue(out, attr);
    out += '"';
  }
}

void AppendEndTag(std::string& out, const xmlNode* element) {
  out += "</";
  AppendQualifiedName(out, element->ns, element->name);
  out += '>';
}

// A section never holds "]]>": the parser ends it there, and SetText refuses it.
void AppendCData(std::string& out, std::string_view text) {
  out += "<![CDATA[";
  out += text;
  out += "]]>";
}

void AppendDtd(std::string& out, const xmlNode* dtd) {
  LibxmlSession session;
  BufferPtr buffer(xmlBufferCreate());
  if (!buffer) throw std::bad_alloc();
  // Level 0 and format 0 keep libxml2 from adding indentation.
  xmlNodeDump(buffer.get(), dtd->doc, const_cast<xmlNode*>(dtd), 0, 0);
  out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
             static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// Everything but an element: written whole, never entered.
void AppendLeaf(std::string& out, const xmlNode* node) {
  switch (node->type) {
    case XML_TEXT_NODE:
      AppendEscapedText(out, View(node->content));
      break;
    case XML_CDATA_SECTION_NODE:
      AppendCData(out, View(node->content));
      break;
    case XML_COMMENT_NODE:
      out += "<!--";
      out += View(node->content);
      out += "-->";
      break;
    case XML_PI_NODE:
      out += "<?";
      out += View(node->name);
      // Without content the space is left out too, giving "<?name?>".
      if (node->content && *node->content) {
        out += ' ';
        out += View(node->content);
      }
      out += "?>";
      break;
    case XML_ENTITY_REF_NODE:
      out += '&';
      out += View(node->name);
      out += ';';
      break;
    case XML_DTD_NODE:
      AppendDtd(out, node);
      break;
    default:
      break;
  }
}

}  // namespace

void AppendMarkup(std::string& out, const xmlNode* node) {
  // Without recursion: the depth of a document is bounded by the parser, not by our stack.
  const xmlNode* current = node;
  for (;;) {
    if (current->type == XML_ELEMENT_NODE) {
      AppendStartTag(out, current);
      if (current->children) {
        out += '>';
        current = current->children;
        continue;
      }
      out += "/>";
    } else {
      AppendLeaf(out, current);
    }
    // Climbs until a node has a next sibling, closing each parent it leaves. The test against node
    // comes first, so the siblings of the starting node are never written. For "<a><b/><c/></a>"
    // the walk enters b, steps to c, finds no sibling, climbs to a, writes "</a>" and returns.
    for (;;) {
      if (current == node) return;
      if (current->next) {
        current = current->next;
        break;
      }
      current = current->parent;
      // The parent is an element, since the walk enters nothing else.
      AppendEndTag(out, current);
    }
  }
}

void AppendChildrenMarkup(std::string& out, const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    AppendMarkup(out, child);
  }
}

void AppendDocumentText(std::string& out, const xmlDoc* doc, bool hasDeclaration) {
  if (hasDeclaration) {
    out += "<?xml version=\"";
    out += doc->version ? View(doc->version) : std::string_view("1.0");
    out += '"';
    // Other values mean that no standalone was given, and add nothing.
    if (doc->standalone == 1) out += " standalone=\"yes\"";
    if (doc->standalone == 0) out += " standalone=\"no\"";
    out += "?>\n";
  }
  for (const xmlNode* child = doc->children; child; child = child->next) {
    AppendMarkup(out, child);
    out += '\n';
  }
}

}  // namespace corvalen::xmlprops
