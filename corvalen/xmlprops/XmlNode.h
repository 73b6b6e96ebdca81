// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalen::xmlprops {

// The DOM name of a node: an element's qualified name, "#text", "#cdata-section",
// "#comment", or a processing instruction's target.
std::string NodeName(const xmlNode* node);

// NodeName(node) == name, without building the name.
bool NameEquals(const xmlNode* node, std::string_view name);

// The DOM text of a node: for an element all text and CDATA inside it, concatenated;
// for a character-data node, a comment or a processing instruction, its data.
std::string TextOf(const xmlNode* node);

// True when every character is XML white space (space, tab, CR, LF); true for "".
bool IsWhiteSpace(std::string_view text) noexcept;

// True when text is well-formed UTF-8 made only of characters an XML 1.0 document can hold.
bool IsXmlText(std::string_view text) noexcept;

// The longest text node the parser reads back whole (libxml2's limit without XML_PARSE_HUGE).
inline constexpr std::size_t kMaxValueLength = 10'000'000;
// Why a text or file with a longer value is refused.
inline constexpr std::string_view kValueTooLong = "値が長すぎます。";

// The most levels a document nests, its root included, in list form; flat form has one fewer,
// so that the level AddData adds in front of a record's properties always loads back. Below
// libxml2's own limit (257), whichever path a text or file takes.
inline constexpr int kMaxDepth = 256;
// Why a record nested deeper is refused.
inline constexpr std::string_view kTooDeep = "入れ子が深すぎます。";

// The longest text or file that can be parsed (libxml2 takes its size as an int).
inline constexpr std::size_t kMaxDocumentBytes = 2'147'483'647;

// True for names of ASCII letters, digits, '_', '-' and '.' that do not start with a digit,
// '-' or '.', up to 1,000 bytes: names every XML parser reads the same way.
bool IsPlainName(std::string_view name) noexcept;

// True when name is an XML name an element can be created with and the parser reads back
// (50,000 bytes at most).
bool IsXmlName(std::string_view name);

}  // namespace corvalen::xmlprops
