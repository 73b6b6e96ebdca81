// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlDocument.h"

#include <climits>
#include <cstring>
#include <new>

#include <libxml/dict.h>
#include <libxml/globals.h>
#include <libxml/xmlstring.h>

#include <cstdint>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/FileSaver.h"
#include "corvalen/xmlprops/XmlWriter.h"

namespace corvalen::xmlprops {

namespace {

constexpr std::size_t kMaxSelections = 4;

const xmlChar* Chars(std::string_view text) {
  return reinterpret_cast<const xmlChar*>(text.data());
}

// The name as the document keeps element names: in its dictionary when it has one.
xmlChar* OwnName(xmlDoc* doc, std::string_view name) {
  const int length = static_cast<int>(name.size());
  const xmlChar* owned =
      doc->dict ? xmlDictLookup(doc->dict, Chars(name), length) : xmlStrndup(Chars(name), length);
  if (!owned) throw std::bad_alloc();
  return const_cast<xmlChar*>(owned);
}

// A text node; a short text is kept inside the node, as the parser keeps short texts
// (XML_PARSE_COMPACT), which spares an allocation per value and libxml2 knows to free.
NodePtr NewText(xmlDoc* doc, std::string_view text) {
  constexpr std::size_t kInside = 2 * sizeof(void*);
  const bool inside = text.size() < kInside;
  NodePtr node(
      xmlNewDocTextLen(doc, inside ? nullptr : Chars(text), static_cast<int>(text.size())));
  if (!node) throw std::bad_alloc();
  if (inside) {
    auto* storage = reinterpret_cast<xmlChar*>(&node->properties);
    std::memcpy(storage, text.data(), text.size());
    storage[text.size()] = 0;
    node->content = storage;
  }
  return node;
}

[[noreturn]] void RaiseDom(std::string description) {
  throw Error(kErrDom, std::move(description));
}

// Strings the dictionary is known to hold: a document names its elements with a handful of
// them, and asking the dictionary walks its pools. A dictionary never lets a string go
// before it goes itself, so a pointer once found there stays there.
class DictOwned {
 public:
  explicit DictOwned(xmlDict* dict) noexcept : m_dict(dict) {}

  // Frees str as libxml2 frees a node's name or text: unless its dictionary holds it.
  void Free(xmlChar* str) noexcept {
    if (!str) return;
    if (!m_dict) {
      xmlFree(str);
      return;
    }
    const xmlChar*& slot = m_seen[(reinterpret_cast<std::uintptr_t>(str) >> 3) % kSlots];
    if (slot == str) return;
    if (xmlDictOwns(m_dict, str) == 1) {
      slot = str;
      return;
    }
    xmlFree(str);
  }

 private:
  static constexpr std::size_t kSlots = 16;
  xmlDict* m_dict;
  const xmlChar* m_seen[kSlots] = {};
};

// An element whose node is all there is to free beside its children and name.
bool IsBareElement(const xmlNode* node) noexcept {
  return node->type == XML_ELEMENT_NODE && !node->properties && !node->nsDef;
}

// Frees the subtree of top, an element out of any tree, as xmlFreeNodeList frees it when no
// host deregisters nodes: the elements without attributes or namespace declarations and the
// texts, which are nearly all of a list, by the few steps they need; every other node by
// xmlFreeNode, with everything below it.
void FreeSubtree(xmlNode* top) noexcept {
  DictOwned owned(top->doc ? top->doc->dict : nullptr);
  xmlNode* cur = top;
  std::size_t depth = 0;
  for (;;) {
    while (cur->children && IsBareElement(cur)) {
      cur = cur->children;
      ++depth;
    }
    xmlNode* next = cur->next;
    xmlNode* parent = cur->parent;
    if (IsBareElement(cur)) {
      owned.Free(const_cast<xmlChar*>(cur->name));
      xmlFree(cur);
    } else if (cur->type == XML_TEXT_NODE) {
      if (cur->content != reinterpret_cast<xmlChar*>(&cur->properties)) owned.Free(cur->content);
      xmlFree(cur);
    } else {
      xmlFreeNode(cur);
    }
    if (depth == 0) return;
    if (next) {
      cur = next;
    } else {
      --depth;
      cur = parent;
      cur->children = nullptr;
    }
  }
}

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::Parse(XmlParser& parser, std::string_view text,
                                                std::string* reason, bool* overLimit) {
  ParseResult result = parser.Text(text);
  if (overLimit) *overLimit = result.overLimit;
  if (!result.doc) {
    if (reason) *reason = std::move(result.reason);
    return nullptr;
  }
  return Parsed(std::move(result));
}

std::unique_ptr<XmlDocument> XmlDocument::Load(XmlParser& parser, const std::string& path,
                                               std::string* reason) {
  ParseResult result = parser.File(path);
  if (!result.doc) {
    if (reason) *reason = std::move(result.reason);
    return nullptr;
  }
  return Parsed(std::move(result));
}

std::unique_ptr<XmlDocument> XmlDocument::Parsed(ParseResult result) {
  std::unique_ptr<XmlDocument> document(
      new XmlDocument(std::move(result.doc), result.hasDeclaration, result.maxDepth));
  // The parser met the elements in document order, as SelectNodes would walk them.
  if (result.gatheredPath) {
    document->m_selections.push_back({std::move(*result.gatheredPath),
                                      std::make_shared<NodeVector>(std::move(result.gathered))});
  }
  return document;
}

std::unique_ptr<XmlDocument> XmlDocument::WithEmptyRoot(std::string_view name) {
  DocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
  if (!doc) throw std::bad_alloc();
  // As a parsed document has: element names are then stored once, not once per element.
  doc->dict = xmlDictCreate();
  if (!doc->dict) throw std::bad_alloc();
  xmlNode* root = xmlNewDocNodeEatName(doc.get(), nullptr, OwnName(doc.get(), name), nullptr);
  if (!root) throw std::bad_alloc();
  xmlDocSetRootElement(doc.get(), root);
  return std::unique_ptr<XmlDocument>(new XmlDocument(std::move(doc), false, 1));
}

std::unique_ptr<XmlDocument> XmlDocument::WrapInRoot(std::unique_ptr<XmlDocument> alone,
                                                     std::string_view name) {
  xmlDoc* doc = alone->m_doc.get();
  xmlNode* root = xmlNewDocNodeEatName(doc, nullptr, OwnName(doc, name), nullptr);
  if (!root) throw std::bad_alloc();
  for (xmlNode* child = doc->children; child;) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlAddChild(root, child);
    child = next;
  }
  xmlAddChild(reinterpret_cast<xmlNode*>(doc), root);
  return std::unique_ptr<XmlDocument>(
      new XmlDocument(std::move(alone->m_doc), false, alone->m_maxDepth + 1));
}

XmlDocument::XmlDocument(DocPtr doc, bool hasDeclaration, int maxDepth)
    : m_doc(std::move(doc)),
      m_root(xmlDocGetRootElement(m_doc.get())),
      m_hasDeclaration(hasDeclaration),
      m_maxDepth(maxDepth) {}

XmlDocument::~XmlDocument() {
  // A document handed on to another owner is gone from here; a host that hears of every
  // node freed gets libxml2's own walk.
  if (!m_doc) return;
  const xmlDeregisterNodeFunc* deregister = __xmlDeregisterNodeDefaultValue();
  if (!deregister || *deregister) return;
  m_selections.clear();
  m_detached.clear();
  xmlDoc* doc = m_doc.get();
  for (xmlNode* child = doc->children; child;) {
    xmlNode* next = child->next;
    if (child->type == XML_ELEMENT_NODE) {
      xmlUnlinkNode(child);
      FreeSubtree(child);
    }
    child = next;
  }
}

xmlNode* XmlDocument::Root() const noexcept { return m_root; }

bool XmlDocument::HasDocumentType() const noexcept {
  return m_doc->intSubset != nullptr || m_doc->extSubset != nullptr;
}

void XmlDocument::KeepRootOnly() {
  // Only without a document type: entity references would point into it.
  if (HasDocumentType()) return;
  for (xmlNode* child = m_doc->children; child;) {
    xmlNode* next = child->next;
    if (child != m_root) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
  m_hasDeclaration = false;
}

std::string XmlDocument::DocumentText() const {
  std::string out;
  AppendDocumentText(out, m_doc.get(), m_hasDeclaration);
  return out;
}

XmlNodeList XmlDocument::SelectNodes(const XmlPath& path) {
  for (const Selection& selection : m_selections) {
    if (selection.path == path) return XmlNodeList(selection.nodes, selection.nodes->size());
  }
  auto nodes = std::make_shared<NodeVector>();
  // Document order, elements only, without recursion.
  for (xmlNode* current = m_root; current;) {
    if (path.Matches(current, current->parent)) nodes->push_back(current);
    xmlNode* next = nullptr;
    for (xmlNode* child = current->children; child; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        next = child;
        break;
      }
    }
    for (xmlNode* up = current; !next && up != m_root; up = up->parent) {
      for (xmlNode* sibling = up->next; sibling; sibling = sibling->next) {
        if (sibling->type == XML_ELEMENT_NODE) {
          next = sibling;
          break;
        }
      }
    }
    current = next;
  }
  if (m_selections.size() == kMaxSelections) m_selections.erase(m_selections.begin());
  m_selections.push_back({path, nodes});
  return XmlNodeList(nodes, nodes->size());
}

xmlNode* XmlDocument::CreateElement(std::string_view name) {
  if (!IsXmlName(name)) RaiseDom("要素の名前として使えません: " + std::string(name));
  xmlNode* element =
      xmlNewDocNodeEatName(m_doc.get(), nullptr, OwnName(m_doc.get(), name), nullptr);
  if (!element) throw std::bad_alloc();
  // Held until it is appended, so nothing leaks if the caller stops in between.
  m_detached.emplace_back(element);
  return element;
}

void XmlDocument::AppendChild(xmlNode* parent, xmlNode* child) {
  for (auto it = m_detached.rbegin(); it != m_detached.rend(); ++it) {
    if (it->get() == child) {
      (void)it->release();
      m_detached.erase(std::next(it).base());
      break;
    }
  }
  xmlAddChild(parent, child);
  // A childless element appended to the root is last in document order: selections that
  // match it grow by it. Anywhere else it would land in the middle, so they start over.
  for (auto it = m_selections.begin(); it != m_selections.end();) {
    if (!it->path.Matches(child, parent)) {
      ++it;
    } else if (parent == m_root && !child->children) {
      it->nodes->push_back(child);
      ++it;
    } else {
      it = m_selections.erase(it);
    }
  }
  if (child->children) SelectionsChanged();
}

void XmlDocument::MoveChild(xmlNode* from, xmlNode* child, xmlNode* to) {
  if (!IsChildOf(child, from)) RaiseDom("このノードの子ではありません。");
  xmlUnlinkNode(child);
  xmlAddChild(to, child);
  SelectionsChanged();
}

void XmlDocument::SetText(xmlNode* node, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) RaiseDom("値が長すぎます。");
  switch (node->type) {
    case XML_ELEMENT_NODE:
      break;
    case XML_COMMENT_NODE:
      if (text.find("--") != std::string_view::npos || (!text.empty() && text.back() == '-')) {
        RaiseDom("コメントに書けない値です。");
      }
      [[fallthrough]];
    case XML_PI_NODE:
      if (node->type == XML_PI_NODE && text.find("?>") != std::string_view::npos) {
        RaiseDom("処理命令に書けない値です。");
      }
      [[fallthrough]];
    case XML_CDATA_SECTION_NODE:
      // Written as one section, whose text would end at "]]>".
      if (node->type == XML_CDATA_SECTION_NODE && text.find("]]>") != std::string_view::npos) {
        RaiseDom("CDATA セクションに書けない値です。");
      }
      [[fallthrough]];
    case XML_TEXT_NODE:
      xmlNodeSetContentLen(node, Chars(text), static_cast<int>(text.size()));
      return;
    default:
      RaiseDom("このノードには値を書けません。");
  }
  NodePtr text_node;
  if (!text.empty()) text_node = NewText(m_doc.get(), text);
  for (xmlNode* child = node->children; child;) {
    xmlNode* next = child->next;
    if (child->type == XML_ELEMENT_NODE) {
      // An item or the cursor may still refer to it: it lives as long as the document.
      m_detached.reserve(m_detached.size() + 1);
      xmlUnlinkNode(child);
      m_detached.emplace_back(child);
      SelectionsChanged();
    } else {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
  if (text_node) xmlAddChild(node, text_node.release());
}

void XmlDocument::Save(const std::string& path) const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  AppendMarkup(text, m_root);
  text += '\n';

  FileSaver::Save(path, text);
}

}  // namespace corvalen::xmlprops
