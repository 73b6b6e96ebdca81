#pragma once

#include <string>
#include <string_view>

#include "corvalen/xmlprops/LibxmlHandles.h"

namespace corvalen::xmlprops {

// The outcome of a parse: a document, or none and the parser's reason.
struct ParseResult {
  DocPtr doc;
  bool hasDeclaration = false;
  std::string reason;
};

// Parses a whole text as untrusted input: no network, no DTD or external entity loaded,
// entity expansion and depth bounded by libxml2's defaults, no output anywhere. Fails for
// the empty text, bare text, more than one top-level element and ill-formed text. Text
// nodes made only of white space are dropped, unless a character reference wrote them.
// Raises std::bad_alloc when memory runs out; nothing else.
ParseResult ParseText(std::string_view text);

// The same for the regular file at path; an unreadable file fails with a reason.
ParseResult ParseFile(const std::string& path);

}  // namespace corvalen::xmlprops
