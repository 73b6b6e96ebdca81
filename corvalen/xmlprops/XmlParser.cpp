// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlParser.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "corvalen/xmlprops/LibxmlSession.h"
#include "corvalen/xmlprops/MarkupCounter.h"
#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

namespace {

// Texts shorter than this cannot hold an element with too many attributes, nor as many as a
// document may have, nor a value over the limit: the parser's own callbacks bound the rest.
constexpr std::size_t kFewestBytesToCount = 4 * kMaxAttributes;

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
constexpr std::string_view kTooDeep = "入れ子が深すぎます。";
constexpr std::string_view kNoDocumentType = "文書型宣言などの宣言は読み込めません。";
constexpr std::string_view kFileTooLarge = "ファイルが大きすぎます。";
constexpr std::string_view kFileChanged = "読み込みの間にファイルが変わりました。";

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
  int maxDepth = 0;
  std::size_t attributes = 0;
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

// Every section is a node of its own: libxml2 would join it to a section just before it,
// but each is a child node, and so a property, of its own.
void OnCData(void* ctx, const xmlChar* value, int len) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  if (!ctxt->node || ctxt->disableSAX) return;
  xmlNode* section = xmlNewCDataBlock(ctxt->myDoc, value, len);
  if (!section) {
    // Out of memory: the parse fails.
    xmlStopParser(ctxt);
    return;
  }
  xmlAddChild(ctxt->node, section);
  CountText(ctxt, len);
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
  // The same limits the count before parsing applies, for whatever it does not see.
  const std::size_t count =
      static_cast<std::size_t>(nb_attributes) + static_cast<std::size_t>(nb_namespaces);
  auto* limits = static_cast<Limits*>(ctxt->_private);
  if (count > kMaxAttributes) {
    Refuse(ctxt, kTooManyAttributes);
    return;
  }
  if (limits && (limits->attributes += count) > kMaxDocumentAttributes) {
    Refuse(ctxt, "文書の属性が多すぎます。");
    return;
  }
  // nsNr counts the prefix and name of every declaration in scope, this element's included.
  if (static_cast<std::size_t>(ctxt->nsNr) / 2 > kMaxNamespacesInScope) {
    Refuse(ctxt, "名前空間の宣言が多すぎます。");
    return;
  }
  // nodeNr counts the open elements: the parent's depth.
  const int depth = ctxt->nodeNr + 1;
  if (depth > kMaxDepth) {
    Refuse(ctxt, kTooDeep);
    return;
  }
  if (limits && depth > limits->maxDepth) limits->maxDepth = depth;
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                        nb_defaulted, attributes);
}

// A document type is refused as soon as its name is read, before an internal subset is.
void OnDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(static_cast<xmlParserCtxt*>(ctx), kNoDocumentType);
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
        xmlUnlinkNode(current);
        xmlFreeNode(current);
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
  // The reason follows the description's one line break: it is one line itself.
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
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
  result.maxDepth = limits.maxDepth;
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
    m_ctxt->sax->internalSubset = OnDocumentType;
  }
  return m_ctxt.get();
}

ParseResult XmlParser::Text(std::string_view text) {
  if (text.size() > kMaxDocumentBytes) return Refused("テキストが長すぎます。");
  // libxml2 would end the text at a NUL and drop the rest.
  if (text.find('\0') != std::string_view::npos) return Refused("NUL 文字は XML に書けません。");
  if (text.size() >= kFewestBytesToCount) {
    MarkupCounter counter(MarkupCounter::Input::Text);
    if (!counter.Feed(text) || !counter.Finish()) return Refused(counter.Refusal());
  }
  return Parse(Context(), [&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadMemory(ctxt, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             nullptr, nullptr, kTextOptions);
  });
}

namespace {

// Hands the file to libxml2 through read(2), counting each piece before the parser gets it.
// A file that shrinks, grows or is replaced while it is read never faults the process (as
// a mapping of it would); it is noticed here or by its status afterwards.
struct FileReader {
  int fd;
  xmlParserCtxt* ctxt;
  MarkupCounter counter{MarkupCounter::Input::File};
  std::size_t expected;
  std::size_t read = 0;
  bool changed = false;

  static int Read(void* context, char* buffer, int len) {
    auto* self = static_cast<FileReader*>(context);
    ssize_t n;
    do {
      n = ::read(self->fd, buffer, static_cast<std::size_t>(len));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    self->read += static_cast<std::size_t>(n);
    if (self->read > self->expected || (n == 0 && self->read != self->expected)) {
      self->changed = true;
      return -1;
    }
    const bool counted =
        n > 0 ? self->counter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))
              : self->counter.Finish();
    if (!counted) {
      static_cast<Limits*>(self->ctxt->_private)->refusal = self->counter.Refusal();
      return -1;
    }
    return static_cast<int>(n);
  }
  static int Close(void*) { return 0; }
};

bool SameFile(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

ParseResult XmlParser::File(const std::string& path) {
  ParseResult failed;
  if (path.find('\0') != std::string::npos) {
    failed.reason = std::strerror(EINVAL);
    return failed;
  }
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
  struct stat before {};
  if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
    failed.reason = "通常のファイルではありません。";
    return failed;
  }
  // No text larger than this can be parsed: such a file is refused before it is read.
  if (static_cast<std::uintmax_t>(before.st_size) > kMaxDocumentBytes) {
    return Refused(kFileTooLarge);
  }
  xmlParserCtxt* ctxt = Context();
  FileReader reader{fd, ctxt, MarkupCounter(MarkupCounter::Input::File),
                    static_cast<std::size_t>(before.st_size)};
  ParseResult result = Parse(ctxt, [&](xmlParserCtxt* c) {
    return xmlCtxtReadIO(c, FileReader::Read, FileReader::Close, &reader, nullptr, nullptr,
                         kOptions);
  });
  struct stat after {};
  if (reader.changed || ::fstat(fd, &after) != 0 || !SameFile(before, after)) {
    failed.reason = kFileChanged;
    return failed;
  }
  return result;
}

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
