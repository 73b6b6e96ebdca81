// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XmlParser.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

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
// DropBlanks does it.
constexpr int kOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
// An assigned text is already decoded: the encoding its declaration names must not decode
// its bytes a second time.
constexpr int kTextOptions = kOptions | XML_PARSE_IGNORE_ENC;

constexpr std::string_view kFileTooLarge = "ファイルが大きすぎます。";
constexpr std::string_view kFileChanged = "読み込みの間にファイルが変わりました。";

// Marks, on a text node, that all it holds so far is white space read from the input;
// cleared by DropBlanks.
char kBlank;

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

// Nodes noted during a parse, in blocks that never move. A vector that grows frees its old
// storage as it goes, and a free that large lets the allocator hand the unused top of the
// heap back to the system in the middle of the parse, which the rest of the parse then takes
// again a page at a time.
class NodeLog {
 public:
  void Add(xmlNode* node) {
    if (m_blocks.empty() || m_used == kBlock) {
      m_blocks.push_back(std::make_unique<Block>());
      m_used = 0;
    }
    (*m_blocks.back())[m_used++] = node;
  }

  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
      const std::size_t used = b + 1 == m_blocks.size() ? m_used : kBlock;
      for (std::size_t i = 0; i < used; ++i) visit((*m_blocks[b])[i]);
    }
  }

  NodeVector ToVector() const {
    NodeVector nodes;
    nodes.reserve(m_blocks.empty() ? 0 : (m_blocks.size() - 1) * kBlock + m_used);
    ForEach([&](xmlNode* node) { nodes.push_back(node); });
    return nodes;
  }

 private:
  static constexpr std::size_t kBlock = 1024;
  using Block = std::array<xmlNode*, kBlock>;
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::size_t m_used = 0;
};

// What a parse met that the library refuses, kept across the contexts libxml2 makes for
// entity content (they share the outer context's _private).
struct Limits {
  std::string_view refusal;
  const xmlNode* textNode = nullptr;
  std::size_t textLength = 0;
  int maxDepth = 0;
  std::size_t attributes = 0;
  // The text nodes that began as white space read from the input, in the order made.
  NodeLog blanks;
  // The path whose elements are gathered, if any, and those met so far.
  const XmlPath* gather = nullptr;
  NodeLog gathered;
  // The path's names as the dictionary of `dict` holds them (null when it could not): the
  // parser names every element with its dictionary's string, so an unprefixed name equals
  // one of them exactly when it is the same pointer.
  const xmlDict* dict = nullptr;
  const xmlChar* first = nullptr;
  const xmlChar* second = nullptr;
  bool outOfMemory = false;
};

// Out of memory: the parse stops, and raises std::bad_alloc after.
void OutOfMemory(xmlParserCtxt* ctxt, Limits* limits) {
  if (limits) limits->outOfMemory = true;
  xmlStopParser(ctxt);
}

// Appends node to nodes.
void Note(xmlParserCtxt* ctxt, Limits* limits, NodeLog& nodes, xmlNode* node) {
  try {
    nodes.Add(node);
  } catch (const std::bad_alloc&) {
    OutOfMemory(ctxt, limits);
  }
}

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

// The shortest text the tree builder keeps in a node of its own allocation rather than in
// the node itself (XML_PARSE_COMPACT).
constexpr int kShortestOwnText = static_cast<int>(2 * sizeof(void*));

// Makes the first child of an element, a text node, as the tree builder makes it: a short text
// in the node, a longer one in its own copy. False, and nothing done, where the tree builder
// would do more (a long text of white space may be kept in its dictionary).
[[gnu::always_inline]] inline bool AddFirstText(xmlParserCtxt* ctxt, Limits* limits,
                                                xmlNode* parent, const xmlChar* ch, int len) {
  if (parent->children || ctxt->freeElems || !ctxt->dictNames || len < 0 ||
      (ctxt->options & (XML_PARSE_COMPACT | XML_PARSE_BIG_LINES)) != XML_PARSE_COMPACT ||
      (len >= kShortestOwnText && IS_BLANK_CH(ch[0]))) {
    return false;
  }
  xmlNode* text = xmlNewText(nullptr);
  if (!text) {
    OutOfMemory(ctxt, limits);
    return true;
  }
  if (len < kShortestOwnText) {
    auto* inside = reinterpret_cast<xmlChar*>(&text->properties);
    std::memcpy(inside, ch, static_cast<std::size_t>(len));
    inside[len] = 0;
    text->content = inside;
  } else if (!(text->content = xmlStrndup(ch, len))) {
    xmlFreeNode(text);
    OutOfMemory(ctxt, limits);
    return true;
  }
  if (ctxt->linenumbers && ctxt->input) {
    text->line = static_cast<unsigned short>(std::min(ctxt->input->line, 65535));
  }
  parent->children = text;
  parent->last = text;
  text->parent = parent;
  text->doc = parent->doc;
  // What the tree builder keeps to append a next piece of the same text.
  ctxt->nodelen = len;
  ctxt->nodemem = len + 1;
  return true;
}

// A text node made only of white space from the input is dropped after the parse, unless a
// character reference wrote some of it: the nodes that may be are noted as they are made, so
// that the document need not be walked for them.
void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  // The tree builder keeps no text outside an element.
  xmlNode* parent = ctxt->node;
  if (!parent) return;
  auto* limits = static_cast<Limits*>(ctxt->_private);
  xmlNode* before = parent->last;
  if (!before && limits && len > 0 && !IS_BLANK_CH(ch[0])) {
    // Most texts: a value, its element's first child, and not blank; only its length counts.
    if (!AddFirstText(ctxt, limits, parent, ch, len)) xmlSAX2Characters(ctx, ch, len);
    if (xmlNode* made = parent->last) {
      limits->textNode = made;
      limits->textLength = static_cast<std::size_t>(len);
      if (limits->textLength > kMaxValueLength) Refuse(ctxt, kValueTooLong);
    }
    return;
  }
  // Read while ch is sure to live: a refusal below halts the parser, which lets its input go.
  // Most texts settle it at their first byte.
  const bool blank = (len == 0 || IS_BLANK_CH(ch[0])) &&
                     IsWhiteSpace(std::string_view(reinterpret_cast<const char*>(ch),
                                                   static_cast<std::size_t>(len))) &&
                     !FromReference(ctxt, ch);
  if (before || !AddFirstText(ctxt, limits, parent, ch, len)) xmlSAX2Characters(ctx, ch, len);
  CountText(ctxt, len);
  xmlNode* last = parent->last;
  // A refusal of the count stopped the parser.
  if (!limits || !last || ctxt->disableSAX || last->type != XML_TEXT_NODE) return;
  if (last != before) {
    if (blank) {
      Note(ctxt, limits, limits->blanks, last);
      last->_private = &kBlank;
    }
  } else if (!blank && last->_private == &kBlank) {
    last->_private = nullptr;
  }
}

// NameEquals(element, bytes), where name is bytes as the parse's dictionary holds it, if it
// could.
bool IsNamed(const xmlNode* element, const xmlChar* name, const std::string& bytes) {
  if (element->ns && element->ns->prefix) return NameEquals(element, bytes);
  return name ? element->name == name : NameEquals(element, bytes);
}

// True when the element about to be made under parent, unprefixed and named localname (from
// the parser's dictionary), is one the gathered path selects.
[[gnu::always_inline]] inline bool Selects(xmlParserCtxt* ctxt, Limits& limits,
                                           const xmlChar* localname, const xmlNode* parent) {
  const XmlPath& path = *limits.gather;
  if (limits.dict != ctxt->dict) {
    limits.dict = ctxt->dict;
    const auto intern = [&](const std::string& name) -> const xmlChar* {
      if (!ctxt->dictNames || name.size() > INT_MAX) return nullptr;
      return xmlDictLookup(ctxt->dict, reinterpret_cast<const xmlChar*>(name.data()),
                           static_cast<int>(name.size()));
    };
    limits.first = intern(path.first);
    limits.second = path.shape == XmlPath::Shape::NamedChild ? intern(path.second) : nullptr;
  }
  const auto named = [&](const xmlChar* name, const std::string& bytes) {
    return name ? localname == name
                : bytes == std::string_view(reinterpret_cast<const char*>(localname));
  };
  if (path.shape == XmlPath::Shape::Named) return named(limits.first, path.first);
  if (path.shape == XmlPath::Shape::NamedChild && !named(limits.second, path.second)) {
    return false;
  }
  return parent && parent->type == XML_ELEMENT_NODE && IsNamed(parent, limits.first, path.first);
}

// Makes and opens an element without attributes, namespace or prefix inside an element, as
// xmlSAX2StartElementNs does for it, without the general steps that do nothing for it;
// false when the case is not that simple, and the tree builder must make it.
bool OpenPlainElement(xmlParserCtxt* ctxt, Limits* limits, const xmlChar* localname) {
  xmlNode* parent = ctxt->node;
  if (!parent || parent->type != XML_ELEMENT_NODE || parent->doc != ctxt->myDoc || !ctxt->myDoc ||
      !ctxt->dictNames || ctxt->freeElems || ctxt->validate || ctxt->record_info) {
    return false;
  }
  // The name is the dictionary's: the node keeps it, as the tree builder's node does.
  xmlNode* element =
      xmlNewDocNodeEatName(ctxt->myDoc, nullptr, const_cast<xmlChar*>(localname), nullptr);
  if (!element) {
    OutOfMemory(ctxt, limits);
    return true;
  }
  if (ctxt->linenumbers && ctxt->input) {
    element->line = static_cast<unsigned short>(std::min(ctxt->input->line, 65535));
  }
  ctxt->nodemem = -1;
  if (nodePush(ctxt, element) < 0) {
    xmlFreeNode(element);
    return true;
  }
  // Appended as xmlAddChild appends an element to an element of the same document.
  element->parent = parent;
  if (!parent->children) {
    parent->children = element;
  } else {
    parent->last->next = element;
    element->prev = parent->last;
  }
  parent->last = element;
  return true;
}

// The tree builder appends each attribute by walking the list built so far; an element
// with more attributes than the limit stops the parse before that starts.
void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nb_namespaces, const xmlChar** namespaces, int nb_attributes,
                    int nb_defaulted, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  auto* limits = static_cast<Limits*>(ctxt->_private);
  const bool plain = nb_attributes == 0 && nb_namespaces == 0 && !prefix && !uri;
  if (!plain) {
    // The same limits the count before parsing applies, for whatever it does not see.
    const std::size_t count =
        static_cast<std::size_t>(nb_attributes) + static_cast<std::size_t>(nb_namespaces);
    if (count > kMaxAttributes) {
      Refuse(ctxt, kTooManyAttributes);
      return;
    }
    if (limits && (limits->attributes += count) > kMaxDocumentAttributes) {
      Refuse(ctxt, kTooManyInDocument);
      return;
    }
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
  if (!limits) {
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                          nb_defaulted, attributes);
    return;
  }
  if (depth > limits->maxDepth) limits->maxDepth = depth;
  if (plain) {
    // Whether the path selects it is settled by the name before the element is made.
    const bool selected = limits->gather && Selects(ctxt, *limits, localname, ctxt->node);
    if (!OpenPlainElement(ctxt, limits, localname)) {
      xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                            nb_defaulted, attributes);
    }
    // The new element is open now, unless memory ran out.
    if (selected && ctxt->nodeNr == depth && ctxt->node) {
      Note(ctxt, limits, limits->gathered, ctxt->node);
    }
    return;
  }
  // A prefix needs the element's namespace, and so the element.
  const bool selected = limits->gather && !prefix && Selects(ctxt, *limits, localname, ctxt->node);
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes,
                        nb_defaulted, attributes);
  if (!limits->gather || ctxt->nodeNr != depth || !ctxt->node) return;
  if (prefix ? limits->gather->Matches(ctxt->node, ctxt->node->parent) : selected) {
    Note(ctxt, limits, limits->gathered, ctxt->node);
  }
}

// Closes the element as xmlSAX2EndElementNs does when it records no positions and validates
// nothing, which is all it does then.
void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  if (ctxt->record_info || ctxt->validate) {
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    return;
  }
  ctxt->nodemem = -1;
  nodePop(ctxt);
}

// A document type is refused as soon as its name is read, before an internal subset is.
void OnDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(static_cast<xmlParserCtxt*>(ctx), kNoDeclarations);
}

// The host's error handlers, process-wide ones included, never see our parses.
void IgnoreError(void*, xmlError*) {}

// Removes the text nodes that hold only white space read from the input.
void DropBlanks(const NodeLog& blanks) {
  blanks.ForEach([](xmlNode* node) {
    if (node->_private != &kBlank) return;
    node->_private = nullptr;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  });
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

}  // namespace

template <typename Read>
ParseResult XmlParser::Parse(xmlParserCtxt* ctxt, Read read) {
  LibxmlSession session;
  xmlCtxtResetLastError(ctxt);
  Limits limits;
  if (m_gather) limits.gather = &*m_gather;
  ctxt->_private = &limits;
  ParseResult result;
  result.doc.reset(read(ctxt));
  if (limits.outOfMemory) {
    ctxt->_private = nullptr;
    throw std::bad_alloc();
  }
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
  DropBlanks(limits.blanks);
  if (m_gather) {
    result.gatheredPath = m_gather;
    result.gathered = limits.gathered.ToVector();
  }
  return result;
}

namespace {

// Below this size a text is parsed without libxml2 asking its memory input for more at every
// step: for a memory input it does so whenever fewer than 250 bytes are left, that is all
// through a short text, at more cost than the parse itself. Far below the 10 MB past which
// libxml2 refuses to look back into an input that is not its own kind of memory input.
constexpr std::size_t kShortText = 64 * 1024;

// As xmlCtxtReadMemory, on libxml2's own copy of the text (which ends in a NUL, as the parser
// relies on). A short text in UTF-8 is marked as having nothing more to read; one whose first
// bytes switch the parser to another encoding stays as it is, as it is decoded piece by piece
// as the parser asks for more.
xmlDoc* ReadText(xmlParserCtxt* ctxt, std::string_view text) {
  const char* data = text.data() ? text.data() : "";
  const int size = static_cast<int>(text.size());
  bool complete = text.size() < kShortText;
  if (complete && text.size() >= 4) {
    const xmlCharEncoding encoding =
        xmlDetectCharEncoding(reinterpret_cast<const xmlChar*>(data), 4);
    complete = encoding == XML_CHAR_ENCODING_NONE || encoding == XML_CHAR_ENCODING_UTF8;
  }
  if (!complete) return xmlCtxtReadMemory(ctxt, data, size, nullptr, nullptr, kTextOptions);
  xmlCtxtReset(ctxt);
  xmlParserInputBuffer* buffer = xmlParserInputBufferCreateMem(data, size, XML_CHAR_ENCODING_NONE);
  if (!buffer) return nullptr;
  buffer->readcallback = nullptr;
  xmlParserInput* input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  if (!input) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  // On failure inputPush frees the input itself, and the parse below finds none.
  inputPush(ctxt, input);
  xmlCtxtUseOptions(ctxt, kTextOptions);
  xmlParseDocument(ctxt);
  xmlDoc* doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  if (doc && !ctxt->wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  return doc;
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
    m_ctxt->sax->endElementNs = OnEndElement;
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
  return Parse(Context(), [&](xmlParserCtxt* ctxt) { return ReadText(ctxt, text); });
}

namespace {

// The most read(2) takes from a file at once. libxml2 asks for 4,000 bytes a time; the
// pieces are handed to it from this much, counted in one go.
constexpr std::size_t kReadSize = 64 * 1024;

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
  std::unique_ptr<char[]> buffer{new char[kReadSize]};
  std::size_t begin = 0;
  std::size_t end = 0;

  // Reads the next bytes into the buffer and counts them; false when the file changed or
  // the count refused it.
  bool Fill() {
    ssize_t n;
    do {
      n = ::read(fd, buffer.get(), kReadSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    read += static_cast<std::size_t>(n);
    if (read > expected || (n == 0 && read != expected)) {
      changed = true;
      return false;
    }
    begin = 0;
    end = static_cast<std::size_t>(n);
    const bool counted =
        n > 0 ? counter.Feed(std::string_view(buffer.get(), end)) : counter.Finish();
    if (!counted) {
      static_cast<Limits*>(ctxt->_private)->refusal = counter.Refusal();
      return false;
    }
    return true;
  }

  static int Read(void* context, char* out, int len) {
    auto* self = static_cast<FileReader*>(context);
    if (self->begin == self->end && !self->Fill()) return -1;
    const std::size_t n = std::min(static_cast<std::size_t>(len), self->end - self->begin);
    std::memcpy(out, self->buffer.get() + self->begin, n);
    self->begin += n;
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
