// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::XMLPropertyLoader, records of named text properties in an XML document, and the
/// text helpers of its record format.
///
/// @par Threads
/// A loader is used by one thread at a time (a move hands it over); different loaders
/// run on different threads at once. The library initialises libxml2 once, before its first
/// use from any thread, and leaves the host's libxml2 error handlers as they are: libxml2's
/// per-thread handlers are silenced only during the library's own calls.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "corvalen/CorvalenExport.h"
#include "corvalen/Variant.h"

namespace corvalen {

/// A cursor over a list of records (items) of named text properties, held in an XML
/// document whose text is the payload of every sync message.
///
/// Every failure is a thrown corvalen::Error:
/// - a text that cannot be loaded: ErrLibrary, source "ExProperty", description
///   "拡張プロパティの読み込みに失敗しました。", followed by CR LF and the parser's reason when
///   the text parses neither by itself nor wrapped in the root;
/// - a property access without a current item: ErrLibrary, "BOF/EOFの可能性があります", no source;
/// - an empty property name: ErrLibrary, "指定した名前が空白です。", no source;
/// - ErrNoObject (91) where an operation needs a document or item list that does not exist;
/// - ErrOverflow (6) from the 16-bit property counter and at the cursor's 32-bit limit;
/// - -2147467259 (0x80004005) for what the document itself refuses: a name that is not an XML
///   name, a value with a character XML cannot hold, a file that cannot be written.
/// "Raises nothing" below leaves aside std::bad_alloc, which any member may raise.
///
/// After a failed assignment of XML (directly, through NewLineText or through LoadData) the
/// loader is as after creation, with its tags kept: no document, cursor 0, no current item.
///
/// The text is parsed as untrusted: nothing is fetched or read because a text names it, and a
/// document type is refused (records never carry one; with it would come entities, defaulted
/// attributes and an internal subset). Limits, the same for a text and a file, so that what an
/// assignment accepts SaveData writes and LoadData reads back, and so that any text is loaded
/// or refused at a cost in proportion to its size:
/// - 256 levels of nesting, the root included, in list form and 255 in flat form (AddData
///   puts a flat record's properties one level down, into its first item);
/// - 1,000 attributes in one element (namespace declarations included) and 100,000 in a
///   document, and 1,000 namespace declarations in scope at once;
/// - 10,000,000 bytes in one text node, CDATA section or attribute value;
/// - 2,147,483,647 bytes in a text or file.
///
/// An assigned text is already Unicode: the encoding its declaration names is ignored. A file
/// is decoded as its declaration or byte-order mark says: UTF-8, UTF-16, UCS-4, and the
/// encodings in which a byte below 0x80 is always ASCII (ISO-8859, Windows code pages, EUC,
/// Shift_JIS, Big5, GBK, GB18030 and the like); a file in another encoding (EBCDIC, UTF-7,
/// ISO-2022) fails to load, and so do bytes not valid in their encoding.
///
/// Movable, not copyable. A moved-from loader behaves as a new one.
class CORVALEN_EXPORT XMLPropertyLoader {
 public:
  /// A new loader: default tags, no document, cursor 0, no current item. Raises nothing.
  XMLPropertyLoader();
  /// Releases the document. Raises nothing.
  ~XMLPropertyLoader();
  /// Takes over the other loader's tags, document and cursor; the other behaves as new.
  /// Raises nothing.
  XMLPropertyLoader(XMLPropertyLoader&&) noexcept;
  /// Releases this loader's document, then takes over the other's as the move constructor
  /// does. Raises nothing.
  XMLPropertyLoader& operator=(XMLPropertyLoader&&) noexcept;
  XMLPropertyLoader(const XMLPropertyLoader&) = delete;
  XMLPropertyLoader& operator=(const XMLPropertyLoader&) = delete;

  /// The root element's name, "xmlpropertyloader_root" at creation. Raises nothing.
  std::string ItemsTag() const;
  /// Replaces the root element's name for the next path or wrap; "" is ignored. Raises nothing.
  void ItemsTag(std::string_view value);
  /// An item element's name, "xmlpropertyloader_item" at creation. Raises nothing.
  std::string ItemTag() const;
  /// Replaces an item element's name for the next path or wrap; "" is ignored. Raises nothing.
  void ItemTag(std::string_view value);

  /// The text: the markup of the root's children; "" without a document. Raises nothing.
  std::string XML() const;
  /// Replaces the document by one built from V, in flat or list form, with the first item
  /// current at position 0. A whole document whose root is named ItemsTag but in which no
  /// ItemTag element has an ItemsTag parent loads in flat form. Raises the load error (see
  /// above), and 91 when V needs wrapping and its first child is named like ItemTag but is
  /// no item (an instruction).
  void XML(std::string_view V);

  /// Advances the cursor; an item is current only when the cursor stands on one. Raises 6 at
  /// 2,147,483,647 (cursor kept), then 91 when nothing is loaded (cursor already advanced).
  void MoveNext();
  /// True when the cursor stands at the item count or beyond. Raises 91 when nothing is
  /// loaded, 6 with the cursor at 2,147,483,647.
  bool Eof() const;
  /// Steps the cursor back, stopping at -1. Raises 91 when nothing is loaded and the cursor
  /// does not end below 0.
  void MovePrevious();
  /// True when the cursor is below 0. Raises nothing.
  bool Bof() const;
  /// Puts the cursor at plngIndex; true when an item is current there. Raises 91 when
  /// nothing is loaded (the cursor is stored first).
  bool MoveTo(std::int32_t plngIndex);

  /// The text of the current item's first property named pstrName, creating it empty when
  /// missing. Starts an empty flat document when nothing is loaded. Raises the BOF/EOF error
  /// off the items, the blank-name error for "", 6 when more than 32,767 properties are
  /// searched, -2147467259 when a missing name is not an XML name.
  std::string Prop(std::string_view pstrName);
  /// Sets that property's text to value's text form, appending the property when missing
  /// ("" leaves it empty). Raises as Prop(name), and -2147467259, before anything is created,
  /// for a value XML cannot hold or the parser could not read back (over 10,000,000 bytes),
  /// and for a new property that would nest deeper than a document may.
  void Prop(std::string_view pstrName, const Variant& value);
  /// The name of the current item's property at 0-based plngIndex, "" outside 0 to count-1
  /// ("#text" for a text node). Starts an empty flat document when nothing is loaded. Raises
  /// the BOF/EOF error off the items.
  std::string GetPropName(std::int16_t plngIndex);
  /// The number of child nodes of every kind of the current item; 0, after starting an empty
  /// flat document, when nothing is loaded. Raises the BOF/EOF error off the items.
  std::int32_t GetPropCnt();
  /// True when the current item has a property named pstrName; creates nothing. Starts an
  /// empty flat document when nothing is loaded. Raises the BOF/EOF error off the items,
  /// 6 when more than 32,767 properties are searched.
  bool HasProp(std::string_view pstrName);

  /// Appends an empty item and makes it current, turning a flat record into the first item
  /// of a list. Always false. Starts an empty flat document when nothing is loaded. Raises
  /// -2147467259, changing nothing, when the element properties to move are not children of
  /// the first item (ItemTag changed while a list is loaded) or ItemTag is not an XML name.
  bool AddData();

  /// Writes the whole document to the file at pstrPath as UTF-8 with a declaration. A regular
  /// file (or none yet) is replaced atomically, keeping its mode, owner and group as far as the
  /// process may; only in a folder that takes no new file is a writable file written in
  /// place, which is not atomic: a crash during it can leave the file partly new. A FIFO, a
  /// device or a socket, named directly or through links, is written to as a stream, never
  /// replaced. Raises 91 without a document, -2147467259 when the file cannot be written
  /// (a FIFO without a reader, a path with a NUL in it, a directory included): the old file
  /// stays whole and no temporary file is left.
  void SaveData(const std::string& pstrPath);
  /// Loads the file at pstrPath and assigns its whole text as XML; true on success. False,
  /// with the loader as after creation, when the file cannot be read or parsed, is not a
  /// regular file, changes while it is read, or the path has a NUL in it. Raises the load
  /// error when the loaded text fails the assignment.
  bool LoadData(const std::string& pstrPath);

  /// Assigns a list with one item per line of Value (lines split at CR LF only); nothing is
  /// escaped, so markup in a line gives that item's properties. Raises the load error.
  void NewLineText(std::string_view Value);

 private:
  struct Impl;
  Impl& Self();
  std::unique_ptr<Impl> m_impl;
};

/// Text helpers of the record format.
namespace modXMLPropertyLoader {

/// "<" + tag + ">" + text + "</" + tag + ">"; nothing is escaped. Raises nothing.
CORVALEN_EXPORT std::string WrapTag(std::string_view text, std::string_view tag);

/// Everything after the first ">" and before the last "<" that follows it: the content of the
/// root when given the text of a whole document. Without a ">" the whole text is kept; without
/// a "<" after it nothing is. Raises nothing.
CORVALEN_EXPORT std::string InnerXML(std::string_view text);

}  // namespace modXMLPropertyLoader

}  // namespace corvalen
