// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The published description of the library's classes and interfaces: plain, immutable data
/// that the catalogue hands out and the dispatch layer checks calls against.
///
/// @par Threads
/// This data is immutable; any number of threads may read it at once.

#include <cstdint>
#include <span>
#include <string_view>

namespace corvalen {

/// How a member is called. Values combine as flags: a caller that does not know whether a
/// name is a method or a readable property passes Method | PropertyGet.
enum class InvokeKind : std::uint16_t {
  Method = 1,       ///< call a method
  PropertyGet = 2,  ///< read a property
  PropertyPut = 4,  ///< write a property; the value written is the last argument
};

/// Both kinds of call, as flags.
constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) {
  return static_cast<InvokeKind>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}

/// True when the flags ask for the kind.
constexpr bool Includes(InvokeKind flags, InvokeKind kind) {
  return (static_cast<std::uint16_t>(flags) & static_cast<std::uint16_t>(kind)) != 0;
}

/// The type of an argument or of a result.
enum class ValueType {
  None,     ///< no result
  Text,     ///< UTF-8 text
  Int16,    ///< signed 16-bit integer
  Int32,    ///< signed 32-bit integer
  Bool,     ///< Boolean
  Variant,  ///< a value of any kind, passed unchanged
};

/// One argument of a member, in call order.
struct ParamInfo {
  std::string_view name;  ///< the published name of the argument
  ValueType type;         ///< the declared type the argument is converted to
  bool byRef;             ///< the callee's final value is written back into the caller's argument
};

/// One entry of an interface. A property that can be read and written has two entries, one
/// per kind, under the same member id.
struct MemberInfo {
  std::string_view name;              ///< the published name of the member
  std::int32_t memberId;              ///< the published member id
  InvokeKind kind;                    ///< exactly one of Method, PropertyGet, PropertyPut
  std::span<const ParamInfo> params;  ///< the arguments, in call order
  ValueType result;                   ///< the type of the result; None for a member without one
};

/// Who implements an interface and who calls it.
enum class InterfaceRole {
  Dispatch,  ///< called by hosts
  Events,    ///< implemented by a host's event sink and called by the object
};

/// One interface: a dispatch interface of a class, or the event interface it calls.
struct InterfaceInfo {
  std::string_view name;                ///< the published name, such as "_SyncControl"
  std::string_view iid;                 ///< 8-4-4-4-12 upper-case hex digits, no braces
  InterfaceRole role;                   ///< whether hosts call it or implement it
  std::span<const MemberInfo> members;  ///< in published order
};

/// One class of the type library.
struct ClassInfo {
  std::string_view name;          ///< the class name, such as "SyncControl"
  std::string_view progId;        ///< the program identifier, such as "Corvalen.SyncControl"
  std::string_view clsid;         ///< 8-4-4-4-12 upper-case hex digits, no braces
  bool creatable;                 ///< Catalogue::CreateObject creates it
  bool control;                   ///< a control that a host embeds in a screen
  bool invisibleAtRuntime;        ///< a control that shows nothing while the program runs
  const InterfaceInfo* dispatch;  ///< the default interface; never null
  const InterfaceInfo* events;    ///< the event interface, or null when the class raises none
};

/// The type library: its identity, version and contents.
struct TypeLibraryInfo {
  std::string_view name;                      ///< the library's name, "Corvalen"
  std::string_view libid;                     ///< 8-4-4-4-12 upper-case hex digits, no braces
  std::uint16_t majorVersion;                 ///< the type library's major version
  std::uint16_t minorVersion;                 ///< the type library's minor version
  std::span<const ClassInfo> classes;         ///< in published order
  std::span<const InterfaceInfo> interfaces;  ///< in published order
};

}  // namespace corvalen
