// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalen::xmlprops {

// The most attributes (namespace declarations included) one element may have. libxml2 checks
// each attribute of a start tag against every earlier one, so the cost of an element grows
// with the square of this number: 1,000 keeps the whole document's check under a few tenths
// of a second at kMaxDocumentAttributes.
inline constexpr std::size_t kMaxAttributes = 1'000;
// Why an element with more is refused.
inline constexpr std::string_view kTooManyAttributes = "一つの要素の属性が多すぎます。";
// The most attributes a whole document may have.
inline constexpr std::size_t kMaxDocumentAttributes = 100'000;
// Why a text or file with more is refused.
inline constexpr std::string_view kTooManyInDocument = "文書の属性が多すぎます。";
// The most namespace declarations in scope at once: libxml2 looks every element's and every
// prefixed attribute's namespace up by walking all of them.
inline constexpr std::size_t kMaxNamespacesInScope = 1'000;
// Why a text or file with a document type or another declaration is refused.
inline constexpr std::string_view kNoDeclarations = "文書型宣言などの宣言は読み込めません。";

// Reads the raw bytes of a text or file before libxml2 does and refuses, before they are
// parsed, what would make the parse cost more than its size: too many attributes in one
// element or in the document, an attribute value or CDATA section longer than a value may
// be, a NUL character (libxml2 would stop reading there and drop the rest), and any
// declaration (a document type brings defaulted attributes, entities and an
// internal subset the records never use). Bytes are fed in pieces as they are read; a
// refusal is final.
//
// UTF-16 and UCS-4 are read by their byte-order mark or first characters. For a file, the
// encoding its declaration names must be one whose bytes the count reads soundly (UTF-8 and
// the ASCII-compatible single- and double-byte encodings); any other, EBCDIC included, is
// refused. An assigned text is UTF-8 whatever its declaration says.
class MarkupCounter {
 public:
  enum class Input { Text, File };
  // How plain runs of bytes are read: with the widest registers the processor has, or with
  // SSE2's alone. Both come to the same answer.
  enum class Scan { Widest, Sse2 };
  explicit MarkupCounter(Input input, Scan scan = Scan::Widest) noexcept
      : m_input(input), m_scan(scan) {}

  // Counts the next bytes; false once the input is refused.
  bool Feed(std::string_view bytes) noexcept;
  // The end of the input; false when it is refused.
  bool Finish() noexcept;
  // Why the input was refused; empty while it is not.
  std::string_view Refusal() const noexcept { return m_refusal; }

 private:
  enum class State : std::uint8_t { Content, Lt, Bang, Comment, CData, Pi, Tag, EndTag };
  enum class Lead : std::uint8_t { None, ShiftJis, Wide };

  bool Refuse(std::string_view why) noexcept;
  bool Detect() noexcept;
  bool FeedUnits(std::string_view bytes) noexcept;
  bool FeedBytes(std::string_view bytes) noexcept;
  const char* SkipMarkup(const char* p, const char* end) noexcept;
  template <typename Marker>
  const char* SkipMarkupWith(const char* p, const char* end) noexcept;
  const char* SkipMarkupSse2(const char* p, const char* end) noexcept;
  const char* SkipMarkupAvx2(const char* p, const char* end) noexcept;
  const char* Skip(const char* p, const char* end) noexcept;
  bool Unit(std::uint32_t unit) noexcept;
  bool Declaration() noexcept;

  Input m_input;
  Scan m_scan;
  std::string_view m_refusal;
  State m_state = State::Content;

  // The first four bytes, kept until the width of a code unit is known from them.
  unsigned char m_head[4] = {};
  std::size_t m_headSize = 0;
  bool m_detected = false;
  std::size_t m_width = 1;
  bool m_bigEndian = false;
  // The part of a code unit that the last piece ended in.
  std::uint32_t m_partial = 0;
  std::size_t m_partialBytes = 0;

  // Double-byte encodings: the byte after a lead byte is never markup.
  Lead m_lead = Lead::None;
  bool m_trail = false;

  // The last two units, for the ends "-->", "]]>" and "?>".
  std::uint32_t m_prev1 = 0;
  std::uint32_t m_prev2 = 0;
  // After "<!": how much of "--" or "[CDATA[" has matched.
  std::size_t m_bangMatched = 0;

  std::uint32_t m_quote = 0;
  bool m_inReference = false;
  std::size_t m_valueLength = 0;
  std::size_t m_attributes = 0;
  std::size_t m_documentAttributes = 0;

  // The XML declaration, when the input starts with one: its encoding decides how it reads.
  bool m_atStart = true;
  bool m_capturing = false;
  std::string m_declaration;
};

}  // namespace corvalen::xmlprops
