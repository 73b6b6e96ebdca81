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
ParseResult Parse(Read read) {
  ParserCtxtPtr ctxt(xmlNewParserCtxt());
  if (!ctxt) throw std::bad_alloc();
  ctxt->sax->characters = OnCharacters;
  ctxt->sax->ignorableWhitespace = OnCharacters;
  ctxt->sax->serror = IgnoreError;
  ctxt->_private = nullptr;
  ParseResult result;
  result.doc.reset(read(ctxt.get()));
  // disableSAX also catches the errors after which libxml2 hands back a cut-short document
  // that it still calls well-formed (a text node over its size limit).
  if (!result.doc || !ctxt->wellFormed || ctxt->disableSAX ||
      !xmlDocGetRootElement(result.doc.get())) {
    result.doc.reset();
    result.reason = ReasonOf(ctxt.get());
    return result;
  }
  // standalone is -1 exactly when the text had no declaration.
  result.hasDeclaration = result.doc->standalone != -1;
  DropWhiteSpace(result.doc.get());
  return result;
}

}  // namespace

ParseResult ParseText(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    ParseResult tooLong;
    tooLong.reason = "テキストが長すぎます。";
    return tooLong;
  }
  const char* data = text.data() ? text.data() : "";
  return Parse([&](xmlParserCtxt* ctxt) {
    return xmlCtxtReadMemory(ctxt, data, static_cast<int>(text.size()), nullptr, nullptr, kOptions);
  });
}

ParseResult ParseFile(const std::string& path) {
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
  return Parse(
      [&](xmlParserCtxt* ctxt) { return xmlCtxtReadFd(ctxt, fd, nullptr, nullptr, kOptions); });
}

}  // namespace corvalen::xmlprops
