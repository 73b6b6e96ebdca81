// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlParser.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "corvalen/xmlprops/LibxmlSession.h"
#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

namespace {

// The most attributes (namespace declarations included) one element may have.
constexpr std::size_t kMaxAttributes = 10'000;
// Fewer bytes than attributes of a few bytes each cannot hold too many.
constexpr std::size_t kFewestBytesForTooMany = 4 * kMaxAttributes;

// True when some start tag in bytes has more than kMaxAttributes attributes, counted without
// parsing: libxml2 checks each attribute against every earlier one of its element, so such a
// text must be refused before it is parsed. Reads UTF-16 and UCS-4 by their byte-order mark
// or first characters, every other encoding as ASCII-compatible bytes. Comments, CDATA
// sections, instructions and the document type are skipped.
bool HasTooManyAttributes(std::string_view bytes) noexcept;

// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: with them a text could read
// files or expand an entity bomb. XML_PARSE_NOBLANKS is not enough to drop white space, so
// DropWhiteSpace does it.
constexpr int kOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
// An assigned text is already decoded: the encoding its declaration names must not decode
// its bytes a second time.
constexpr int kTextOptions = kOptions | XML_PARSE_IGNORE_ENC;

constexpr std::string_view kTooManyAttributes = "一つの要素の属性が多すぎます。";
constexpr std::string_view kValueTooLong = "値が長すぎます。";

// Marks, on a text node, that a reference contributed to it; cleared by DropWhiteSpace.
char kFromReference;

bool Within(const xmlChar* p, const xmlChar* begin, const xmlChar* end) {
  std::less_equal<const xmlChar*> le;
  std::less<const xmlChar*> lt;
  return begin && le(begin, p) && lt(p, end);
}

// Character data read straight from the input is handed over from the input buffer; a
// character or entity reference is handed over from a buffer of its own, just after the
// parser went past its ';'.
bool FromReference(const xmlParserCtxt* ctxt, const xmlChar* ch) {
  const xmlParserInput* input = ctxt->input;
  if (!input || !input->cur || Within(ch, input->base, input->end)) return false;
  return input->cur > input->base && input->cur[-1] == ';';
}

// What a parse met that the library refuses, kept across the contexts libxml2 makes for
// entity content (they share the outer context's _private).
struct Limits {
  std::string_view refusal;
  const xmlNode* textNode = nullptr;
  std::size_t textLength = 0;
};

void Refuse(xmlParserCtxt* ctxt, std::string_view why) {
  static_cast<Limits*>(ctxt->_private)->refusal = why;
  xmlStopParser(ctxt);
}

// Counts what the last call added to the text or CDATA node being built: past the value limit
// the parse stops, before the rest of a huge node is read and kept.
void CountText(xmlParserCtxt* ctxt, int len) {
  auto* limits = static_cast<Limits*>(ctxt->_private);
  const xmlNode* last = ctxt->node ? ctxt->node->last : nullptr;
  if (!limits || !last) return;
  if (last != limits->textNode) {
    limits->textNode = last;
    limits->textLength = 0;
  }
  limits->textLength += static_cast<std::size_t>(len);
  if (limits->textLength > kMaxValueLength) Refuse(ctxt, kValueTooLong);
}

void OnCData(void* ctx, const xmlChar* value, int len) {
  xmlSAX2CDataBlock(ctx, value, len);
  CountText(static_cast<xmlParserCtxt*>(ctx), len);
}

void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  xmlSAX2Characters(ctx, ch, len);
  CountText(ctxt, len);
  if (ctxt->node && ctxt->node->last && ctxt->node->last->type == XML_TEXT_NODE &&
      FromReference(ctxt, ch)) {
    ctxt->node->last->_private = &kFromReference;
  }
}

// The tree builder appends each attribute by walking the list built so far; an element
// with more attributes than the limit stops the parse before that starts.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nb_namespaces, const xmlChar** namespaces, int nb_attributes,
                    int nb_defaulted, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  if (static_cast<std::size_t>(nb_attributes) + static_cast<std::size_t>(nb_namespaces) >
      kMaxAttributes) {
    Refuse(ctxt, kTooManyAttributes);
    return;
  }
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                        nb_defaulted, attributes);
}

// The host's error handlers, process-wide ones included, never see our parses.
void IgnoreError(void*, xmlError*) {}

xmlNode* NextInDocumentOrder(xmlNode* node, const xmlNode* root) {
  if (node->type == XML_ELEMENT_NODE && node->children) return node->children;
  for (; node != root; node = node->parent) {
    if (node->next) return node->next;
  }
  return nullptr;
}

// Removes the text nodes made only of white space that came from the input as it stood;
// false when a text node is longer than a value may be.
bool DropWhiteSpace(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  for (xmlNode* current = root; current;) {
    xmlNode* next = NextInDocumentOrder(current, root);
    if ((current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) &&
        current->content &&
        std::strlen(reinterpret_cast<const char*>(current->content)) > kMaxValueLength) {
      return false;
    }
    if (current->type == XML_TEXT_NODE) {
      const bool marked = current->_private == &kFromReference;
      current->_private = nullptr;
      if (!marked &&
          IsWhiteSpace(current->content ? reinterpret_cast<const char*>(current->content) : "")) {
        xmlNode* before = current->prev;
        xmlNode* after = current->next;
        xmlUnlinkNode(current);
        xmlFreeNode(current);
        // The parser joins adjacent CDATA sections: joined here as well, the document is the
        // one its own text parses back into.
        if (before && after && before->type == XML_CDATA_SECTION_NODE &&
            after->type == XML_CDATA_SECTION_NODE) {
          next = NextInDocumentOrder(after, root);
          const std::string_view tail =
              after->content ? reinterpret_cast<const char*>(after->content) : "";
          if (xmlTextConcat(before, after->content, static_cast<int>(tail.size())) != 0) {
            throw std::bad_alloc();
          }
          xmlUnlinkNode(after);
          xmlFreeNode(after);
          if (std::strlen(reinterpret_cast<const char*>(before->content)) > kMaxValueLength) {
            return false;
          }
        }
      }
    }
    current = next;
  }
  return true;
}

std::string ReasonOf(xmlParserCtxt* ctxt) {
  const xmlError* error = xmlCtxtGetLastError(ctxt);
  std::string reason = error && error->message ? error->message : "";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  if (reason.empty()) reason = "XML として解析できません。";
  return reason;
}

ParseResult Refused(std::string_view reason) {
  ParseResult result;
  result.reason = reason;
  result.overLimit = true;
  return result;
}

template <typename Read>
ParseResult Parse(xmlParserCtxt* ctxt, Read read) {
  LibxmlSession session;
  xmlCtxtResetLastError(ctxt);
  Limits limits;
  ctxt->_private = &limits;
  ParseResult result;
  result.doc.reset(read(ctxt));
  // disableSAX also catches the errors after which libxml2 hands back a cut-short document
  // that it still calls well-formed (a text node over its size limit).
  if (!result.doc || !ctxt->wellFormed || ctxt->disableSAX ||
      !xmlDocGetRootElement(result.doc.get())) {
    result.doc.reset();
    result.overLimit = !limits.refusal.empty();
    result.reason = result.overLimit ? std::string(limits.refusal) : ReasonOf(ctxt);
    ctxt->_private = nullptr;
    return result;
  }
  // standalone is -1 exactly when the text had no declaration.
  result.hasDeclaration = result.doc->standalone != -1;
  ctxt->_private = nullptr;
  if (!DropWhiteSpace(result.doc.get())) {
    result.doc.reset();
    result.reason = kValueTooLong;
    result.overLimit = true;
  }
  return result;
}

bool IsNameStart(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

}  // namespace

xmlParserCtxt* XmlParser::Context() {
  if (!m_ctxt) {
    m_ctxt.reset(xmlNewParserCtxt());
    if (!m_ctxt) throw std::bad_alloc();
    m_ctxt->sax->characters = OnCharacters;
    m_ctxt->sax->ignorableWhitespace = OnCharacters;
    m_ctxt->sax->serror = IgnoreError;
    m_ctxt->sax->startElementNs = OnStartElement;
    m_ctxt->sax->cdataBlock = OnCData;
  }
  return m_ctxt.get();
}

ParseResult XmlParser::Text(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return Refused("テキストが長すぎます。");
  if (HasTooManyAttributes(text)) return Refused(kTooManyAttributes);
  return Parse(Context(), [&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadMemory(ctxt, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             nullptr, nullptr, kTextOptions);
  });
}

ParseResult XmlParser::File(const std::string& path) {
  ParseResult failed;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failed.reason = std::strerror(errno);
    return failed;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    failed.reason = "通常のファイルではありません。";
    return failed;
  }
  // The attributes are counted over a mapping of the file, released before libxml2 reads
  // the file itself in pieces: the peak is the larger of the two, not their sum.
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size >= kFewestBytesForTooMany) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      failed.reason = std::strerror(errno);
      return failed;
    }
    (void)::madvise(map, size, MADV_SEQUENTIAL);
    const bool tooMany = HasTooManyAttributes(std::string_view(static_cast<char*>(map), size));
    ::munmap(map, size);
    if (tooMany) return Refused(kTooManyAttributes);
  }
  return Parse(Context(), [&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadFd(ctxt, fd, nullptr, nullptr, kOptions);
  });
}

namespace {

// Code units of width W and byte order; a unit past the end reads as 0.
template <std::size_t W, bool kBigEndian>
struct Units {
  std::string_view bytes;
  std::size_t size() const noexcept { return bytes.size() / W; }
  std::uint32_t operator[](std::size_t i) const noexcept {
    if (i >= size()) return 0;
    std::uint32_t unit = 0;
    for (std::size_t b = 0; b < W; ++b) {
      const auto byte = static_cast<unsigned char>(bytes[i * W + (kBigEndian ? b : W - 1 - b)]);
      unit = (unit << 8) | byte;
    }
    return unit;
  }
};

template <typename U>
bool TooManyAttributes(const U& u) noexcept {
  const std::size_t n = u.size();
  const auto startsWith = [&](std::size_t i, std::string_view s) {
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (u[i + k] != static_cast<unsigned char>(s[k])) return false;
    }
    return true;
  };
  const auto skipPast = [&](std::size_t i, std::string_view end) {
    while (i < n && !startsWith(i, end)) ++i;
    return i + end.size();
  };
  const auto nameStart = [](std::uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  for (std::size_t i = 0; i < n;) {
    if (u[i] != '<') {
      ++i;
    } else if (startsWith(i, "<!--")) {
      i = skipPast(i + 4, "-->");
    } else if (startsWith(i, "<![CDATA[")) {
      i = skipPast(i + 9, "]]>");
    } else if (startsWith(i, "<?")) {
      i = skipPast(i + 2, "?>");
    } else if (startsWith(i, "<!")) {
      // A declaration or the document type with its internal subset.
      std::uint32_t quote = 0;
      int brackets = 0;
      for (i += 2; i < n; ++i) {
        const std::uint32_t c = u[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (brackets > 0 && startsWith(i, "<!--")) {
          i = skipPast(i + 4, "-->") - 1;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      ++i;
    } else if (nameStart(u[i + 1])) {
      std::size_t count = 0;
      std::uint32_t quote = 0;
      for (++i; i < n; ++i) {
        const std::uint32_t c = u[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          if (++count > kMaxAttributes) return true;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    } else {
      ++i;
    }
  }
  return false;
}

bool HasTooManyAttributes(std::string_view bytes) noexcept {
  if (bytes.size() < kFewestBytesForTooMany) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool le32 = (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
                    (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0);
  const bool be32 = (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
                    (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<');
  if (le32) return TooManyAttributes(Units<4, false>{bytes});
  if (be32) return TooManyAttributes(Units<4, true>{bytes});
  if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0)) {
    return TooManyAttributes(Units<2, false>{bytes});
  }
  if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<')) {
    return TooManyAttributes(Units<2, true>{bytes});
  }
  return TooManyAttributes(Units<1, true>{bytes});
}

}  // namespace

// Follows the first top-level element the way the parser would if the text is well-formed;
// wherever it is unsure it answers false, and the parse decides. Only texts that begin with
// a start tag are looked at: anything else may declare an encoding or a document type.
bool IsSurelyNotADocument(std::string_view text) noexcept {
  const auto at = [&](std::size_t i) -> unsigned char {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  if (at(0) != '<' || !IsNameStart(at(1))) return false;
  const auto skipPast = [&](std::size_t from, std::string_view end) -> std::size_t {
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? std::string_view::npos : found + end.size();
  };
  std::size_t i = 0;
  long depth = 0;
  do {
    const std::size_t open = text.find('<', i);
    if (open == std::string_view::npos) return false;
    const unsigned char next = at(open + 1);
    if (next == '/') {
      i = skipPast(open, ">");
      --depth;
    } else if (next == '?') {
      i = skipPast(open + 2, "?>");
    } else if (text.substr(open, 4) == "<!--") {
      i = skipPast(open + 4, "-->");
    } else if (text.substr(open, 9) == "<![CDATA[") {
      i = skipPast(open + 9, "]]>");
    } else if (IsNameStart(next)) {
      // A start tag ends at the first '>' outside quotes.
      std::size_t j = open + 2;
      for (unsigned char quote = 0; j < text.size(); ++j) {
        const unsigned char c = at(j);
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (j >= text.size()) return false;
      if (at(j - 1) != '/') ++depth;
      i = j + 1;
    } else {
      return false;
    }
    if (i == std::string_view::npos || depth < 0) return false;
  } while (depth > 0);
  // The first element has ended: only white space, comments and instructions may follow.
  while (i < text.size() && (at(i) == ' ' || at(i) == '\t' || at(i) == '\r' || at(i) == '\n')) {
    ++i;
  }
  if (i >= text.size()) return false;
  if (at(i) != '<') return true;
  return IsNameStart(at(i + 1)) || at(i + 1) == '/';
}

}  // namespace corvalen::xmlprops
