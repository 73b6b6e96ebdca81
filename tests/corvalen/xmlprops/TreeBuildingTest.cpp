// SPDX-License-Identifier: MIT
// The parser makes the common nodes itself (elements without attributes or namespaces, an
// element's first text) and notes the elements a path selects as it makes them. Whatever it
// makes must be what libxml2's own tree builder makes from the same text, to the line number
// and to where a text is kept, and what it notes must be what a walk of that tree selects.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/xmlprops/LibxmlHandles.h"
#include "corvalen/xmlprops/XmlNode.h"
#include "corvalen/xmlprops/XmlParser.h"
#include "corvalen/xmlprops/XmlPath.h"

namespace corvalen::xmlprops {
namespace {

// Both reference parses use these options. XML_PARSE_COMPACT lets libxml2 keep a short text inside
// its node, and KeptIn tells that placing apart from the others, so dropping the flag would change
// what the parser is held to.
constexpr int kOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// A null pointer gets a text of its own, so that null and an empty string compare as different and
// no std::string is built from null.
std::string Text(const xmlChar* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string("(none)");
}

// Where a node keeps its text: in the node, in the document's dictionary, or its own copy.
std::string KeptIn(const xmlNode* node, const xmlDoc* doc) {
  if (!node->content) return "nowhere";
  // A text node has no attributes, so libxml2 puts a short text in the node's own fields, starting
  // at properties. Content that points at that field is the sign of it; the text ends there and
  // must not be freed separately.
  if (node->content == reinterpret_cast<const xmlChar*>(&node->properties)) return "node";
  return doc->dict && xmlDictOwns(doc->dict, node->content) == 1 ? "dictionary" : "copy";
}

// The parser drops text nodes of white space read from the input; the texts below have no
// other such node.
bool IsBlankText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE && IsWhiteSpace(Text(node->content));
}

// Walks both lists in step, so the order of the declarations counts too. The loop ends with the
// shorter list, and the last check then fails if the other still has entries.
void ExpectSameNamespaces(const xmlNs* made, const xmlNs* reference, const std::string& where) {
  for (; made && reference; made = made->next, reference = reference->next) {
    EXPECT_EQ(Text(made->prefix), Text(reference->prefix)) << where;
    EXPECT_EQ(Text(made->href), Text(reference->href)) << where;
  }
  EXPECT_EQ(made == nullptr, reference == nullptr) << where << ": number of declarations";
}

// Compares one pair of nodes, then calls itself for each pair of children. A failed ASSERT leaves
// only the current call, so the caller goes on with the next sibling. The path in where grows by
// index and name: in "<r>a<b>c</b>" the text c is "/1:b/0:text".
void ExpectSameTree(const xmlNode* made, const xmlDoc* madeDoc, const xmlNode* reference,
                    const xmlDoc* referenceDoc, const std::string& where) {
  // The type decides which fields are compared below, so nodes of different types are not looked
  // at further.
  ASSERT_EQ(made->type, reference->type) << where;
  EXPECT_EQ(Text(made->name), Text(reference->name)) << where;
  EXPECT_EQ(made->line, reference->line) << where;
  EXPECT_EQ(made->extra, reference->extra) << where;
  EXPECT_EQ(made->psvi, reference->psvi) << where;
  // Compared with null, not with the reference: the parser must leave nothing of its own in the
  // field libxml2 reserves for applications.
  EXPECT_EQ(made->_private, nullptr) << where;
  EXPECT_EQ(made->doc, madeDoc) << where;
  if (made->type == XML_ELEMENT_NODE) {
    // When libxml2 frees a document, it leaves strings owned by the dictionary alone and frees the
    // others one by one, so a name kept in the wrong place matters even if its characters are
    // right.
    EXPECT_EQ(madeDoc->dict && xmlDictOwns(madeDoc->dict, made->name) == 1,
              referenceDoc->dict && xmlDictOwns(referenceDoc->dict, reference->name) == 1)
        << where << ": where the name is kept";
    EXPECT_EQ(made->ns == nullptr, reference->ns == nullptr) << where;
    if (made->ns && reference->ns) {
      EXPECT_EQ(Text(made->ns->prefix), Text(reference->ns->prefix)) << where;
      EXPECT_EQ(Text(made->ns->href), Text(reference->ns->href)) << where;
    }
    ExpectSameNamespaces(made->nsDef, reference->nsDef, where);
    const xmlAttr* a = made->properties;
    const xmlAttr* b = reference->properties;
    for (; a && b; a = a->next, b = b->next) {
      EXPECT_EQ(Text(a->name), Text(b->name)) << where;
      // An attribute without a namespace reads as an empty string, so y and p:x in the attributes
      // case cannot pass for each other by namespace.
      EXPECT_EQ(a->ns ? Text(a->ns->href) : "", b->ns ? Text(b->ns->href) : "") << where;
      EXPECT_EQ(a->parent, made) << where;
      // The next line reads the first text node of each value, so a missing one has to end the
      // comparison here.
      ASSERT_TRUE(a->children && b->children) << where;
      EXPECT_EQ(Text(a->children->content), Text(b->children->content)) << where;
    }
    EXPECT_EQ(a == nullptr, b == nullptr) << where << ": number of attributes";
  } else {
    EXPECT_EQ(Text(made->content), Text(reference->content)) << where;
    EXPECT_EQ(KeptIn(made, madeDoc), KeptIn(reference, referenceDoc)) << where;
  }
  const xmlNode* child = made->children;
  const xmlNode* previous = nullptr;
  int index = 0;
  // The reference leads the walk and only its blank texts are skipped. A blank text left in the
  // made tree is therefore compared with the next real node and fails. The index counts the nodes
  // that remain, not the reference's own positions.
  for (const xmlNode* other = reference->children; other; other = other->next) {
    if (IsBlankText(other)) continue;
    const std::string at = where + "/" + std::to_string(index++) + ":" + Text(other->name);
    ASSERT_NE(child, nullptr) << at << " is missing";
    EXPECT_EQ(child->parent, made) << at;
    EXPECT_EQ(child->prev, previous) << at;
    ExpectSameTree(child, madeDoc, other, referenceDoc, at);
    previous = child;
    child = child->next;
  }
  EXPECT_EQ(child, nullptr) << where << ": a child too many";
  // After the loop previous is the last child compared, or null for a node without children, so
  // this also checks that an empty element has no stale last pointer.
  EXPECT_EQ(made->last, previous) << where;
}

// The elements a walk of the document selects, in document order.
void Select(const XmlPath& path, xmlNode* node, std::vector<std::string>& out) {
  // Visits a node before its children and its children before its next sibling, which is document
  // order. The parent passed for the root element is the document node, not an element.
  for (; node; node = node->next) {
    if (path.Matches(node, node->parent))
      out.push_back(NodeName(node) + "@" + std::to_string(node->line));
    Select(path, node->children, out);
  }
}

template <typename Nodes>
std::vector<std::string> Names(const Nodes& nodes) {
  std::vector<std::string> names;
  for (const xmlNode* node : nodes)
    names.push_back(NodeName(node) + "@" + std::to_string(node->line));
  return names;
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct TreeCase {
  const char* label;
  std::string text;
  XmlPath path;
};

// GoogleTest finds this overload by argument type and prints the label for a parameter instead of
// its bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.label; }

class TreeBuilding : public ::testing::TestWithParam<TreeCase> {};

// Compares the trees from the root elements down, so comments or instructions outside the root are
// not covered. The expected selection is walked from the reference tree, which keeps it
// independent of the tree under test.
void ExpectSameDocument(const ParseResult& made, xmlDoc* reference, const XmlPath& path) {
  ASSERT_TRUE(reference);
  ASSERT_TRUE(made.doc) << made.reason;
  ExpectSameTree(xmlDocGetRootElement(made.doc.get()), made.doc.get(),
                 xmlDocGetRootElement(reference), reference, "");
  std::vector<std::string> selected;
  Select(path, xmlDocGetRootElement(reference), selected);
  // The result must say which path its nodes were gathered for; without that check, a list from
  // another path could go unnoticed when both select nothing.
  ASSERT_TRUE(made.gatheredPath);
  EXPECT_EQ(*made.gatheredPath, path);
  EXPECT_EQ(Names(made.gathered), selected);
}

// One parser with a single Gather call does both parses, so the path must still be in force for
// the second one.
TEST_P(TreeBuilding, MakesTheTreeLibxml2Makes) {
  const TreeCase& c = GetParam();
  XmlParser parser;
  parser.Gather(c.path);
  {
    SCOPED_TRACE("text");
    // Here an encoding declaration is ignored, while the file parse below honours one. None of the
    // texts in the suite declares an encoding, so both read the same UTF-8 bytes.
    const DocPtr reference(xmlReadMemory(c.text.data(), static_cast<int>(c.text.size()), nullptr,
                                         nullptr, kOptions | XML_PARSE_IGNORE_ENC));
    ExpectSameDocument(parser.Text(c.text), reference.get(), c.path);
  }
  {
    SCOPED_TRACE("file");
    // The process id keeps test programs running at the same time from writing to the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tree_building." + std::to_string(::getpid()) + ".xml"))
                                 .string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before either parser opens it.
    std::ofstream(path, std::ios::binary) << c.text;
    const DocPtr reference(xmlReadFile(path.c_str(), nullptr, kOptions));
    const ParseResult made = parser.File(path);
    std::filesystem::remove(path);
    ExpectSameDocument(made, reference.get(), c.path);
  }
}

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// With 8-byte pointers a node holds texts of up to 15 bytes and a terminator, so a, b and c in the
// second case have 15, 16 and 17 bytes. Each kana takes three bytes in UTF-8, which makes e 15 and
// f 18. In the white_space case, c and d hold nothing but blanks and must come out without
// children, while the blanks that begin a and b belong to their texts and stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, TreeBuilding,
    ::testing::Values(
        TreeCase{"records",
                 "<r><i><id>1</id><n>山田 太郎 1</n><a>東京都千代田区千代田 1-1</a></i>"
                 "<i><id>2</id><n/><a></a></i></r>",
                 XmlPath::NamedChild("r", "i")},
        TreeCase{"texts_about_as_long_as_a_node_holds",
                 "<r><a>123456789012345</a><b>1234567890123456</b><c>12345678901234567</c>"
                 "<d>x</d><e>あいうえお</e><f>あいうえおか</f></r>",
                 XmlPath::Named("b")},
        TreeCase{"mixed_content", "<r>a<b>c</b>d<e/>f<g>h<i/>j</g>k</r>", XmlPath::AnyChild("g")},
        TreeCase{"references_joined_to_their_text",
                 "<r><a>x&amp;y&#x41;z&lt;</a><b>&amp;</b><c>&#x3042; a text after a "
                 "reference</c><d>a long text before a reference&gt;</d></r>",
                 XmlPath::NamedChild("r", "c")},
        TreeCase{"a_long_text_read_in_pieces",
                 "<r><a>" + Repeated("あ", 400) + "</a><b>" + std::string(5'000, 'x') + "</b></r>",
                 XmlPath::Named("a")},
        TreeCase{"white_space",
                 "<r>\n  <a> a text that begins with a blank</a>\n  <b>\t  x</b>\n  <c>    </c>"
                 "\n  <d>" +
                     std::string(40, ' ') + "</d>\n</r>\n",
                 XmlPath::NamedChild("r", "b")},
        TreeCase{"attributes_and_namespaces",
                 "<r xmlns='urn:d' xmlns:p='urn:p'><p:a p:x='1' y='2'>t</p:a><b>u</b>"
                 "<c xmlns=''>v<p:i/><i/></c><p:r><i/><p:i/></p:r></r>",
                 XmlPath::NamedChild("p:r", "p:i")},
        TreeCase{"names_that_differ_by_prefix_only",
                 "<r xmlns:p='urn:p'><i/><p:i/><p:r><i/></p:r><x><i/></x><r><i/></r></r>",
                 XmlPath::NamedChild("r", "i")},
        TreeCase{"an_undeclared_prefix", "<r><q:a>t</q:a><q:a/></r>", XmlPath::Named("q:a")},
        TreeCase{"sections_comments_and_instructions",
                 "<r><a><![CDATA[x<y]]></a><!--c--><?p d?><b>t<![CDATA[u]]>v</b></r>",
                 XmlPath::Named("b")},
        TreeCase{"line_numbers",
                 "<?xml version='1.0'?>\n<r>\n<a>1</a>\n\n<b>\n2</b><c\n/>\n" +
                     Repeated("<d>line</d>\n", 70) + "</r>",
                 XmlPath::NamedChild("r", "d")},
        TreeCase{"deep_nesting", Repeated("<e>", 200) + "t" + Repeated("</e>", 200),
                 XmlPath::NamedChild("e", "e")}),
    [](const ::testing::TestParamInfo<TreeCase>& instance) { return instance.param.label; });

}  // namespace
}  // namespace corvalen::xmlprops
