// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/xmlprops/LibxmlHandles.h"
#include "corvalen/xmlprops/XmlNodeList.h"
#include "corvalen/xmlprops/XmlPath.h"

namespace corvalen::xmlprops {

// The outcome of a parse: a document, or none and the parser's reason.
struct ParseResult {
  DocPtr doc;
  bool hasDeclaration = false;
  std::string reason;
  // True when the text was refused for a limit of the library (attributes, value length),
  // which its wrapped form would meet as well.
  bool overLimit = false;
  // The deepest level of an element, the root's being 1.
  int maxDepth = 0;
  // The path the parser was asked to gather, and the elements it selects in document order.
  std::optional<XmlPath> gatheredPath;
  NodeVector gathered;
};

// Parses whole texts as untrusted input: no network, no document type (refused: the records
// never carry one, and with it come entities, defaulted attributes and an internal subset),
// depth, attributes and values bounded (MarkupCounter) before the parser meets them, no output
// anywhere, and none of libxml2's process-wide settings read or changed. A parse fails for the
// empty text, bare text, more than one top-level element and ill-formed text. Text nodes made only
// of white space are dropped, unless a character reference wrote them. One parser context serves
// every parse of a parser. Raises std::bad_alloc when memory runs out; nothing else.
class XmlParser {
 public:
  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  ParseResult Text(std::string_view text);
  // The same for the regular file at path, read through read(2); an unreadable file, a file
  // larger than any text that parses, and a file that changes while it is read fail with a
  // reason, and so does a path with a NUL in it.
  ParseResult File(const std::string& path);

  // Every later parse gathers, as it makes them, the elements path selects: a document the
  // loader selects from need not be walked again for them.
  void Gather(XmlPath path) { m_gather = std::move(path); }

 private:
  xmlParserCtxt* Context();
  template <typename Read>
  ParseResult Parse(xmlParserCtxt* ctxt, Read read);

  ParserCtxtPtr m_ctxt;
  std::optional<XmlPath> m_gather;
};

// True only when text surely fails to parse as a whole document by itself: a second element
// or text after the first top-level element. False means "parse it to know".
bool IsSurelyNotADocument(std::string_view text) noexcept;

}  // namespace corvalen::xmlprops
