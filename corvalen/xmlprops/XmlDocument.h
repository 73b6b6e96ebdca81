// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/xmlprops/LibxmlHandles.h"
#include "corvalen/xmlprops/XmlNodeList.h"
#include "corvalen/xmlprops/XmlParser.h"
#include "corvalen/xmlprops/XmlPath.h"

namespace corvalen::xmlprops {

// Number of the errors the DOM itself raises (an invalid name, a node that is not a child,
// a file that cannot be written); they reach the loader's caller unchanged.
inline constexpr std::int32_t kErrDom = -2147467259;  // 0x80004005

// A parsed document and the few DOM operations the loader needs. It owns every node it
// ever held: a node taken out of the tree stays alive until the document goes, so node
// lists and the cursor can never point at freed memory.
class XmlDocument {
 public:
  // Parses text; nullptr and the reason when it fails, and whether a limit refused it.
  static std::unique_ptr<XmlDocument> Parse(XmlParser& parser, std::string_view text,
                                            std::string* reason, bool* overLimit = nullptr);
  // Parses the file at path; nullptr and the reason when it fails.
  static std::unique_ptr<XmlDocument> Load(XmlParser& parser, const std::string& path,
                                           std::string* reason);
  // A document of one empty root element, as parsing "<name></name>" gives it, for a name
  // IsPlainName accepts.
  static std::unique_ptr<XmlDocument> WithEmptyRoot(std::string_view name);

  // The document that parsing "<name>" + text + "</name>" gives, made from alone, the
  // document parsed from text by itself, without parsing again: every top-level node moves
  // into a new root element named name. Only for a text without declaration, document type
  // or anything before its first "<" but white space, and a name IsPlainName accepts.
  static std::unique_ptr<XmlDocument> WrapInRoot(std::unique_ptr<XmlDocument> alone,
                                                 std::string_view name);

  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  ~XmlDocument();

  // The root element (documentElement); never null.
  xmlNode* Root() const noexcept;
  // The deepest level of an element when the document was made, the root's being 1.
  int MaxDepth() const noexcept { return m_maxDepth; }
  // True when the text had an XML declaration.
  bool HasDeclaration() const noexcept { return m_hasDeclaration; }
  // True when the document has a document type (internal or external subset).
  bool HasDocumentType() const noexcept;
  // Drops everything outside the root: declaration, document type, comments, instructions.
  void KeepRootOnly();

  // The text of the whole document, as the DOM writes it.
  std::string DocumentText() const;

  // The elements the path selects, in document order, as a snapshot.
  XmlNodeList SelectNodes(const XmlPath& path);

  // A new element outside the tree; raises kErrDom for a name that is not an XML name.
  xmlNode* CreateElement(std::string_view name);
  // Appends child, an element outside the tree, as the last child of parent.
  void AppendChild(xmlNode* parent, xmlNode* child);
  // Detaches child from its parent `from` and appends it as the last child of `to`;
  // raises kErrDom, changing nothing, when child is not a child of `from`.
  void MoveChild(xmlNode* from, xmlNode* child, xmlNode* to);
  // True when child is a child of parent (what removeChild needs).
  static bool IsChildOf(const xmlNode* child, const xmlNode* parent) noexcept {
    return parent && child->parent == parent;
  }
  // Replaces the content of node by text (nothing for ""), or a character-data node's data;
  // raises kErrDom when a comment, instruction or CDATA section cannot hold the text.
  void SetText(xmlNode* node, std::string_view text);

  // Writes the document to path as UTF-8 with a declaration, replacing the file atomically;
  // raises kErrDom when it cannot, leaving any old file as it was.
  void Save(const std::string& path) const;

 private:
  XmlDocument(DocPtr doc, bool hasDeclaration, int maxDepth);
  // The document a parse made, with the selection it gathered.
  static std::unique_ptr<XmlDocument> Parsed(ParseResult result);
  void SelectionsChanged() noexcept { m_selections.clear(); }

  struct Selection {
    XmlPath path;
    std::shared_ptr<NodeVector> nodes;
  };

  DocPtr m_doc;
  xmlNode* m_root;
  // Declared after m_doc so they are freed first, while the document's dictionary lives.
  std::vector<NodePtr> m_detached;
  std::vector<Selection> m_selections;
  bool m_hasDeclaration = false;
  int m_maxDepth = 1;
};

}  // namespace corvalen::xmlprops
