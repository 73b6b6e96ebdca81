// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The library's class catalogue: the published names, identifiers and member ids of the
/// type library Corvalen, and creation of its classes by name.
///
/// @par Threads
/// The catalogue is immutable; any member may be called from any thread at once.
/// The objects it creates follow the rule of their class (see Dispatch.h).
///
/// A host that knows only the published facts drives a control like this:
///
/// @code
///   #include "corvalen/catalogue/Catalogue.h"
///   #include "corvalen/catalogue/EventSink.h"
///
///   std::unique_ptr<corvalen::Dispatch> sync =
///       corvalen::Catalogue::CreateObject("Corvalen.SyncControl");
///   sync->Advise(std::make_shared<corvalen::EventSink>(
///       *corvalen::Catalogue::FindInterface("__SyncControl"),
///       [](std::int32_t /*memberId: Catalogue::kCorvalenId*/, std::span<corvalen::Variant> a) {
///         // a: Handle, Msg, Param1, Pram2, Delivery, Collect (by ref), Cancel (by ref)
///         a[5] = a[5].AsString() + "seen\r\n";
///         if (a[1].AsInteger() == 42) a[6] = true;
///       }));
///   std::array<corvalen::Variant, 6> args{hwnd, 42, 0, 0, "<id>1</id>", ""};
///   bool accepted = sync->Invoke(corvalen::Catalogue::kSyncEventId,
///                                corvalen::InvokeKind::Method, args).AsBool();
///   std::string collected = args[5].AsString();  // Collect as the hosts left it
///   sync.reset();                                // Terminate: the control is gone at once
/// @endcode
///
/// Objects are owned by the caller; destroying one destroys the typed object behind it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "corvalen/CorvalenExport.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/MemberIds.h"
#include "corvalen/catalogue/TypeInfo.h"

namespace corvalen {

/// Creation of the library's classes by published name, and their published description.
/// Static members only.
class CORVALEN_EXPORT Catalogue {
 public:
  /// Member id of SyncEvent in _SyncControl (also corvalen::kSyncEventId).
  static constexpr std::int32_t kSyncEventId = corvalen::kSyncEventId;
  /// Member id of the event Corvalen in __SyncControl (also corvalen::kCorvalenId).
  static constexpr std::int32_t kCorvalenId = corvalen::kCorvalenId;

  /// Not constructible: every member is static.
  Catalogue() = delete;

  /// The type library Corvalen: its classes and interfaces in published order.
  static const TypeLibraryInfo& Library();

  /// The class with this program identifier (ASCII case ignored) or class identifier (with or
  /// without braces, any case); null when there is none.
  static const ClassInfo* FindClass(std::string_view progIdOrClsid);

  /// The interface with this name (exact) or interface identifier (with or without braces,
  /// any case); null when there is none.
  static const InterfaceInfo* FindInterface(std::string_view nameOrIid);

  /// A new object of the class with this program identifier or class identifier, behind its
  /// dispatch interface; never null. Raises Error 429 naming the unknown name.
  static std::unique_ptr<Dispatch> CreateObject(std::string_view progIdOrClsid);
};

}  // namespace corvalen
