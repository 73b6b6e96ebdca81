// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>

#include <string>

namespace corvalen::xmlprops {

// Markup is written the way the record text needs it: an element without children as an
// empty-element tag, nothing added between nodes, UTF-8 written as characters, and what
// the parser would normalise away written as character references (CR everywhere; tab and
// line feed in attributes; every character of a text node made only of white space).

// Appends the markup of node and its subtree.
void AppendMarkup(std::string& out, const xmlNode* node);

// Appends the markup of every child of node, in order.
void AppendChildrenMarkup(std::string& out, const xmlNode* node);

// Appends the text of the whole document: a declaration when hasDeclaration (without an
// encoding: the text is already decoded), the nodes outside the root, the root, each
// followed by a line break.
void AppendDocumentText(std::string& out, const xmlDoc* doc, bool hasDeclaration);

}  // namespace corvalen::xmlprops
