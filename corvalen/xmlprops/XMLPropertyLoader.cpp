// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/XMLPropertyLoader.h"

#include <limits>
#include <optional>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/LibxmlSession.h"
#include "corvalen/xmlprops/XmlDocument.h"
#include "corvalen/xmlprops/XmlNode.h"
#include "corvalen/xmlprops/XmlWriter.h"

namespace corvalen {

using xmlprops::XmlDocument;
using xmlprops::XmlNodeList;
using xmlprops::XmlPath;

namespace {

constexpr std::string_view kDefaultItemsTag = "xmlpropertyloader_root";
constexpr std::string_view kDefaultItemTag = "xmlpropertyloader_item";
constexpr std::string_view kLoadFailed = "拡張プロパティの読み込みに失敗しました。";
constexpr std::string_view kSource = "ExProperty";

// The properties a record usually has.
constexpr std::size_t kUsualProps = 8;

// The size of a text from which the parser gathers the items as it makes them.
constexpr std::size_t kGatherFrom = 64 * 1024;

// Property positions are searched with a signed 16-bit counter.
constexpr std::size_t kCounterLimit = 32768;

[[noreturn]] void RaiseLoadFailed(std::string_view reason) {
  std::string description(kLoadFailed);
  if (!reason.empty()) {
    description += "\r\n";
    description += reason;
  }
  throw Error(ErrLibrary, std::move(description), std::string(kSource));
}

[[noreturn]] void RaiseOffItems() { throw Error(ErrLibrary, "BOF/EOFの可能性があります"); }
[[noreturn]] void RaiseBlankName() { throw Error(ErrLibrary, "指定した名前が空白です。"); }
[[noreturn]] void RaiseNoObject() {
  throw Error(ErrNoObject, "オブジェクト変数または With ブロック変数が設定されていません。");
}
[[noreturn]] void RaiseOverflow() { throw Error(ErrOverflow, "オーバーフローしました。"); }

// Whether the wrapped form of V can be made from the document V gives by itself.
bool WrapsWithoutParsing(std::string_view V, const XmlDocument& alone, std::string_view tag) {
  const std::size_t first = V.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && V[first] == '<' && !alone.HasDeclaration() &&
         !alone.HasDocumentType() && xmlprops::IsPlainName(tag);
}

}  // namespace

struct XMLPropertyLoader::Impl {
  Impl() { xmlprops::LibxmlSession::Initialise(); }

  std::string itemsTag{kDefaultItemsTag};
  std::string itemTag{kDefaultItemTag};
  std::unique_ptr<XmlDocument> mobjDoc;
  std::optional<XmlNodeList> mobjItems;  // none until an assignment succeeded
  xmlNode* current = nullptr;            // the item whose child nodes are mobjProps
  std::int32_t mlngIndex = 0;            // the cursor: position of the current item in mobjItems
  XmlPath mstrItemPath;                  // the items path applied last

  // The current item's child nodes, in order, kept in step with every change to them;
  // filled on first use after the current item changes.
  std::vector<xmlNode*> mobjProps;
  bool propsKnown = false;

  XmlPath FlatPath() const { return XmlPath::Named(itemsTag); }
  XmlPath ListPath() const { return XmlPath::NamedChild(itemsTag, itemTag); }

  void Clear() noexcept {
    mobjItems.reset();
    SetCurrent(nullptr);
    mobjDoc.reset();
    mstrItemPath = {};
  }

  void SetCurrent(xmlNode* item) noexcept {
    current = item;
    mobjProps.clear();
    propsKnown = false;
  }

  const std::vector<xmlNode*>& Props() {
    if (!propsKnown) {
      // Room for a card's properties at once, rather than a few reallocations on the way.
      mobjProps.reserve(kUsualProps);
      for (xmlNode* child = current->children; child; child = child->next)
        mobjProps.push_back(child);
      propsKnown = true;
    }
    return mobjProps;
  }

  // Makes the item at the cursor current, or none off the items; true when one is.
  bool SettleCursor() {
    if (mlngIndex < 0 || static_cast<std::size_t>(mlngIndex) >= mobjItems->Length()) {
      SetCurrent(nullptr);
      return false;
    }
    SetCurrent(mobjItems->Item(static_cast<std::size_t>(mlngIndex)));
    return true;
  }

  void Assign(std::string_view V) {
    mlngIndex = 0;
    Clear();
    if (xmlprops::IsWhiteSpace(V) && xmlprops::IsPlainName(itemsTag)) {
      // V fails to parse by itself and its wrapped form is an empty root: build that.
      Adopt(XmlDocument::WithEmptyRoot(itemsTag), FlatPath());
      return;
    }
    xmlprops::XmlParser parser;
    // A short document is walked for its items faster than they are gathered while parsing.
    if (V.size() >= kGatherFrom) parser.Gather(ListPath());
    std::string reason;
    std::unique_ptr<XmlDocument> parsed;
    // Parsing V by itself only to see it fail is skipped when it surely would.
    bool overLimit = false;
    if (!xmlprops::IsSurelyNotADocument(V)) {
      parsed = XmlDocument::Parse(parser, V, &reason, &overLimit);
    }
    // The wrapped form holds the same elements and values: it would be refused as well.
    if (overLimit) RaiseLoadFailed(reason);
    XmlPath path;
    if (!parsed) {
      parsed = XmlDocument::Parse(parser, modXMLPropertyLoader::WrapTag(V, itemsTag), &reason);
      if (!parsed) RaiseLoadFailed(reason);
      const xmlNode* first = parsed->Root()->children;
      path = first && xmlprops::NameEquals(first, itemTag) ? ListPath() : FlatPath();
      // The candidate is the text just parsed: parsing it again would give the same document.
      // A first child named like ItemTag that selects no item (an instruction) finds no
      // first item.
      Adopt(std::move(parsed), std::move(path), Empty::NoObject);
      return;
    }
    if (xmlprops::NameEquals(parsed->Root(), itemsTag)) {
      parsed = RootAlone(parser, std::move(parsed));
      path = ListPath();
    } else if (WrapsWithoutParsing(V, *parsed, itemsTag)) {
      parsed = XmlDocument::WrapInRoot(std::move(parsed), itemsTag);
      path = FlatPath();
    } else {
      // Released first: two documents of the same text would double the peak.
      parsed.reset();
      parsed = XmlDocument::Parse(parser, modXMLPropertyLoader::WrapTag(V, itemsTag), nullptr);
      if (!parsed) RaiseLoadFailed({});
      path = FlatPath();
    }
    Adopt(std::move(parsed), std::move(path));
  }

  // What parsing the root element's own markup gives: the document without anything outside
  // its root. Without a document type that is the same document, trimmed.
  static std::unique_ptr<XmlDocument> RootAlone(xmlprops::XmlParser& parser,
                                                std::unique_ptr<XmlDocument> whole) {
    if (!whole->HasDocumentType()) {
      whole->KeepRootOnly();
      return whole;
    }
    std::string markup;
    xmlprops::AppendMarkup(markup, whole->Root());
    whole.reset();
    std::unique_ptr<XmlDocument> root = XmlDocument::Parse(parser, markup, nullptr);
    if (!root) RaiseLoadFailed({});
    return root;
  }

  // What the list path selecting nothing means: a whole document whose root has no item
  // is one flat record; a wrapped text whose first child only looks like an item has none.
  enum class Empty { Flat, NoObject };

  static int DepthLimit(const XmlPath& path) {
    return path.shape == XmlPath::Shape::NamedChild ? xmlprops::kMaxDepth : xmlprops::kMaxDepth - 1;
  }

  void Adopt(std::unique_ptr<XmlDocument> parsed, XmlPath path, Empty empty = Empty::Flat) {
    XmlNodeList selected = parsed->SelectNodes(path);
    if (selected.Length() == 0) {
      if (empty == Empty::NoObject) RaiseNoObject();
      path = FlatPath();
      selected = parsed->SelectNodes(path);
    }
    // Flat form has a level fewer, so that AddData can put its properties into an item.
    if (parsed->MaxDepth() > DepthLimit(path)) RaiseLoadFailed(xmlprops::kTooDeep);
    mobjDoc = std::move(parsed);
    mobjItems = std::move(selected);
    mstrItemPath = std::move(path);
    mlngIndex = 0;
    SettleCursor();
  }

  void LoadWhole(std::unique_ptr<XmlDocument> loaded) {
    mlngIndex = 0;
    if (!loaded->HasDocumentType() && xmlprops::NameEquals(loaded->Root(), itemsTag)) {
      // Its whole text would parse back into this very document and take the root path.
      Clear();
      loaded->KeepRootOnly();
      Adopt(std::move(loaded), ListPath());
      return;
    }
    if (!loaded->HasDocumentType() && !loaded->HasDeclaration() &&
        xmlprops::IsPlainName(itemsTag)) {
      // Its whole text would parse back into this document and then be wrapped in the root.
      Clear();
      Adopt(XmlDocument::WrapInRoot(std::move(loaded), itemsTag), FlatPath());
      return;
    }
    std::string text = loaded->DocumentText();
    loaded.reset();
    Assign(text);
  }

  // The guard of every property operation.
  void NeedCurrent() {
    if (current) return;
    if (mobjItems) RaiseOffItems();
    Assign("");
    // The empty document's root is its item, unless the root tag selects no element.
    if (!current) RaiseNoObject();
  }

  // Position of the first property named name, or -1; the 16-bit counter overflows past
  // 32,767 (before searching when there are more than 32,768 properties).
  std::int32_t Search(std::string_view name) {
    const std::vector<xmlNode*>& children = Props();
    if (children.size() > kCounterLimit) RaiseOverflow();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (xmlprops::NameEquals(children[i], name)) return static_cast<std::int32_t>(i);
    }
    if (children.size() == kCounterLimit) RaiseOverflow();
    return -1;
  }

  std::int32_t PropIndex(std::string_view name) {
    NeedCurrent();
    if (name.empty()) RaiseBlankName();
    const std::int32_t found = Search(name);
    if (found >= 0) return found;
    // An item deeper in the document (a nested element named ItemsTag) may be near the limit.
    int depth = 2;
    for (const xmlNode* up = current->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
      ++depth;
    }
    if (depth > DepthLimit(mstrItemPath))
      throw Error(xmlprops::kErrDom, std::string(xmlprops::kTooDeep));
    xmlNode* element = mobjDoc->CreateElement(name);
    Props();
    mobjDoc->AppendChild(current, element);
    mobjProps.push_back(element);
    return static_cast<std::int32_t>(mobjProps.size() - 1);
  }

  bool AddData() {
    if (!mobjItems) Assign("");
    mstrItemPath = ListPath();
    XmlNodeList selected = mobjDoc->SelectNodes(mstrItemPath);
    xmlNode* root = mobjDoc->Root();
    std::size_t moved = 0;
    if (selected.Length() == 0) {
      xmlNode* first = mobjDoc->CreateElement(itemTag);
      XmlNodeList properties = mobjDoc->SelectNodes(XmlPath::AnyChild(itemsTag));
      xmlNode* holder = mobjItems->Length() > 0 ? mobjItems->Item(0) : nullptr;
      // removeChild would fail part-way; refuse before anything changes instead.
      for (std::size_t i = 0; i < properties.Length(); ++i) {
        if (!holder) RaiseNoObject();
        if (!XmlDocument::IsChildOf(properties.Item(i), holder)) {
          throw Error(xmlprops::kErrDom, "このノードの子ではありません。");
        }
      }
      SetCurrent(nullptr);
      mobjDoc->AppendChild(root, first);
      for (std::size_t i = 0; i < properties.Length(); ++i) {
        mobjDoc->MoveChild(holder, properties.Item(i), first);
      }
      moved = properties.Length();
    }
    if (selected.Length() > 0 || moved > 0) {
      xmlNode* item = mobjDoc->CreateElement(itemTag);
      SetCurrent(nullptr);
      mobjDoc->AppendChild(root, item);
    }
    mobjItems = mobjDoc->SelectNodes(mstrItemPath);
    const std::size_t count = mobjItems->Length();
    mlngIndex = count == 0 ? -1
                           : static_cast<std::int32_t>(std::min<std::size_t>(
                                 count - 1, std::numeric_limits<std::int32_t>::max()));
    SettleCursor();
    return false;
  }
};

XMLPropertyLoader::XMLPropertyLoader() : m_impl(std::make_unique<Impl>()) {}
XMLPropertyLoader::~XMLPropertyLoader() = default;
XMLPropertyLoader::XMLPropertyLoader(XMLPropertyLoader&&) noexcept = default;
XMLPropertyLoader& XMLPropertyLoader::operator=(XMLPropertyLoader&&) noexcept = default;

XMLPropertyLoader::Impl& XMLPropertyLoader::Self() {
  if (!m_impl) m_impl = std::make_unique<Impl>();
  return *m_impl;
}

std::string XMLPropertyLoader::ItemsTag() const {
  return m_impl ? m_impl->itemsTag : std::string(kDefaultItemsTag);
}

void XMLPropertyLoader::ItemsTag(std::string_view value) {
  if (!value.empty()) Self().itemsTag = value;
}

std::string XMLPropertyLoader::ItemTag() const {
  return m_impl ? m_impl->itemTag : std::string(kDefaultItemTag);
}

void XMLPropertyLoader::ItemTag(std::string_view value) {
  if (!value.empty()) Self().itemTag = value;
}

std::string XMLPropertyLoader::XML() const {
  std::string text;
  if (m_impl && m_impl->mobjDoc) xmlprops::AppendChildrenMarkup(text, m_impl->mobjDoc->Root());
  return text;
}

void XMLPropertyLoader::XML(std::string_view V) { Self().Assign(V); }

void XMLPropertyLoader::MoveNext() {
  Impl& self = Self();
  if (self.mlngIndex == std::numeric_limits<std::int32_t>::max()) RaiseOverflow();
  ++self.mlngIndex;
  if (!self.mobjItems) RaiseNoObject();
  self.SettleCursor();
}

bool XMLPropertyLoader::Eof() const {
  if (!m_impl || !m_impl->mobjItems) RaiseNoObject();
  if (m_impl->mlngIndex == std::numeric_limits<std::int32_t>::max()) RaiseOverflow();
  return m_impl->mlngIndex < 0
             ? false
             : m_impl->mobjItems->Length() < static_cast<std::size_t>(m_impl->mlngIndex) + 1;
}

void XMLPropertyLoader::MovePrevious() {
  Impl& self = Self();
  if (self.mlngIndex >= 0) --self.mlngIndex;
  if (self.mlngIndex < 0) {
    self.SetCurrent(nullptr);
    return;
  }
  if (!self.mobjItems) RaiseNoObject();
  self.SettleCursor();
}

bool XMLPropertyLoader::Bof() const { return m_impl && m_impl->mlngIndex < 0; }

bool XMLPropertyLoader::MoveTo(std::int32_t plngIndex) {
  Impl& self = Self();
  self.mlngIndex = plngIndex;
  if (!self.mobjItems) RaiseNoObject();
  return self.SettleCursor();
}

std::string XMLPropertyLoader::Prop(std::string_view pstrName) {
  Impl& self = Self();
  const std::int32_t position = self.PropIndex(pstrName);
  return xmlprops::TextOf(self.mobjProps[static_cast<std::size_t>(position)]);
}

void XMLPropertyLoader::Prop(std::string_view pstrName, const Variant& value) {
  Impl& self = Self();
  const std::string text = value.Text();
  // The guard comes first, as for a read; the value is checked before anything is created.
  self.NeedCurrent();
  if (pstrName.empty()) RaiseBlankName();
  if (text.size() > xmlprops::kMaxValueLength) {
    throw Error(xmlprops::kErrDom, "値が長すぎます。");
  }
  if (!xmlprops::IsXmlText(text)) {
    throw Error(xmlprops::kErrDom, "XML で表せない文字を含む値です。");
  }
  const std::int32_t position = self.PropIndex(pstrName);
  self.mobjDoc->SetText(self.mobjProps[static_cast<std::size_t>(position)], text);
}

std::string XMLPropertyLoader::GetPropName(std::int16_t plngIndex) {
  Impl& self = Self();
  self.NeedCurrent();
  const std::vector<xmlNode*>& children = self.Props();
  if (plngIndex < 0 || static_cast<std::size_t>(plngIndex) >= children.size()) return {};
  return xmlprops::NodeName(children[static_cast<std::size_t>(plngIndex)]);
}

std::int32_t XMLPropertyLoader::GetPropCnt() {
  Impl& self = Self();
  if (!self.current) {
    if (self.mobjItems) RaiseOffItems();
    self.Assign("");
    return 0;
  }
  return static_cast<std::int32_t>(self.Props().size());
}

bool XMLPropertyLoader::HasProp(std::string_view pstrName) {
  Impl& self = Self();
  self.NeedCurrent();
  return self.Search(pstrName) >= 0;
}

bool XMLPropertyLoader::AddData() { return Self().AddData(); }

void XMLPropertyLoader::SaveData(const std::string& pstrPath) {
  Impl& self = Self();
  if (!self.mobjDoc) RaiseNoObject();
  self.mobjDoc->Save(pstrPath);
}

bool XMLPropertyLoader::LoadData(const std::string& pstrPath) {
  Impl& self = Self();
  if (!self.mobjDoc) self.Assign("");
  xmlprops::XmlParser parser;
  parser.Gather(self.ListPath());
  std::unique_ptr<XmlDocument> loaded = XmlDocument::Load(parser, pstrPath, nullptr);
  if (!loaded) {
    self.mlngIndex = 0;
    self.Clear();
    return false;
  }
  self.LoadWhole(std::move(loaded));
  return true;
}

void XMLPropertyLoader::NewLineText(std::string_view Value) {
  Impl& self = Self();
  const std::string separator = "</" + self.itemTag + "><" + self.itemTag + ">";
  std::string lines;
  lines.reserve(Value.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = Value.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.append(Value, start, std::string_view::npos);
      break;
    }
    lines.append(Value, start, end - start);
    lines += separator;
    start = end + 2;
  }
  self.Assign(modXMLPropertyLoader::WrapTag(modXMLPropertyLoader::WrapTag(lines, self.itemTag),
                                            self.itemsTag));
}

}  // namespace corvalen
