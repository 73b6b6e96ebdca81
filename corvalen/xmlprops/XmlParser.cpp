#include "corvalen/xmlprops/XmlParser.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <new>

#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

namespace {

// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: with them a text could read
// files or expand an entity bomb. XML_PARSE_NOBLANKS is not enough to drop white space, so
// DropWhiteSpace does it.
constexpr int kOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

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

void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  xmlSAX2Characters(ctx, ch, len);
  if (ctxt->node && ctxt->node->last && ctxt->node->last->type == XML_TEXT_NODE &&
      FromReference(ctxt, ch)) {
    ctxt->node->last->_private = &kFromReference;
  }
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

// Removes the text nodes made only of white space that came from the input as it stood.
void DropWhiteSpace(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  for (xmlNode* current = root; current;) {
    xmlNode* next = NextInDocumentOrder(current, root);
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
}

std::string ReasonOf(xmlParserCtxt* ctxt) {
  const xmlError* error = xmlCtxtGetLastError(ctxt);
  std::string reason = error && error->message ? error->message : "";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  if (reason.empty()) reason = "XML として解析できません。";
  return reason;
}

template <typename Read>
ParseResult Parse(xmlParserCtxt* ctxt, Read read) {
  xmlCtxtResetLastError(ctxt);
  ParseResult result;
  result.doc.reset(read(ctxt));
  // disableSAX also catches the errors after which libxml2 hands back a cut-short document
  // that it still calls well-formed (a text node over its size limit).
  if (!result.doc || !ctxt->wellFormed || ctxt->disableSAX ||
      !xmlDocGetRootElement(result.doc.get())) {
    result.doc.reset();
    result.reason = ReasonOf(ctxt);
    return result;
  }
  // standalone is -1 exactly when the text had no declaration.
  result.hasDeclaration = result.doc->standalone != -1;
  DropWhiteSpace(result.doc.get());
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
  }
  return m_ctxt.get();
}

ParseResult XmlParser::Text(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    ParseResult tooLong;
    tooLong.reason = "テキストが長すぎます。";
    return tooLong;
  }
  const char* data = text.data() ? text.data() : "";
  return Parse(Context(), [&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadMemory(ctxt, data, static_cast<int>(text.size()), nullptr, nullptr, kOptions);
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
  return Parse(Context(), [&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadFd(ctxt, fd, nullptr, nullptr, kOptions);
  });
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
