// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::Dispatch, an object whose members are called by member id with Variant arguments.
///
/// @par Threads
/// An object follows the rule of the class behind it: a SyncControl only on the
/// thread that created it (the hub is per thread), a loader on one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "corvalen/CorvalenExport.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/TypeInfo.h"

namespace corvalen {

/// An object behind one dispatch interface: members are called by member id with Variant
/// arguments. Objects come from Catalogue::CreateObject; event sinks are Dispatch objects too
/// (see EventSink). Not copyable.
///
/// Arguments are in call order (first argument first). Before the member runs, each argument
/// is converted to its declared type with Coerce; a by-reference argument gets the member's
/// final value back, in its declared type, when the member returns. A call that raises leaves
/// every argument as it came.
class CORVALEN_EXPORT Dispatch {
 public:
  virtual ~Dispatch();
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;

  /// The interface this object answers to.
  virtual const InterfaceInfo& Interface() const = 0;

  /// The member id of a member name, compared without regard to ASCII case.
  /// Raises Error 438 when the interface has no member of that name.
  std::int32_t MemberId(std::string_view name) const;

  /// Calls the first entry of the interface with this member id whose kind is in `kind`.
  /// Raises Error 438 when there is none, 450 when the number of arguments differs from the
  /// member's, the conversion's error (13, 6, 94) when an argument does not convert, and
  /// whatever the member itself raises. Returns an empty Variant for a member without result.
  /// Safety: the object may be destroyed by what the member does (a broadcast whose handler
  /// closes the caller); Invoke touches nothing of it after the member returns.
  Variant Invoke(std::int32_t memberId, InvokeKind kind, std::span<Variant> args = {});

  /// Invoke, under the name that callers owning their argument array used in 1.1; kept so
  /// that programs built on 1.1 still load. Same errors and guarantees as Invoke.
  Variant InvokeInPlace(std::int32_t memberId, InvokeKind kind, std::span<Variant> args);

  /// Attaches the host's event sink, which must answer to this object's event interface;
  /// a sink attached before is replaced, and a null sink detaches. The object keeps the sink
  /// alive while attached and while an event to it runs. A sink that raises while it handles
  /// an event answers nothing (its by-reference arguments are not taken), and the error ends
  /// the broadcast and reaches the caller of the call that raised the event.
  /// Raises Error 438 when the object raises no events, 13 when the sink's interface is not
  /// the object's event interface.
  virtual void Advise(std::shared_ptr<Dispatch> sink);
  /// Detaches the event sink; nothing happens when none is attached.
  virtual void Unadvise();

  /// Converts a value the way an argument of `type` is converted:
  /// - Text: text unchanged; empty gives ""; a number or a Boolean its text (Variant::Text).
  /// - Int16, Int32: integers unchanged; a double rounded to the nearest, ties to even; True
  ///   gives -1 and False 0; text is read as a decimal number (spaces around it allowed, then
  ///   rounded); empty gives 0. Text that is no number raises 13; a value outside the range
  ///   raises 6 (overflow).
  /// - Bool: Booleans unchanged; a number is True unless 0; the text "True" or "False" (any
  ///   case) or a number written as text; empty gives False. Any other text raises 13.
  /// - Variant: the value unchanged.
  ///
  /// Null raises 94 for every type but Variant.
  static Variant Coerce(const Variant& value, ValueType type);

 protected:
  Dispatch() = default;

  /// Runs `member`, one of the entries of Interface(), with arguments already converted to
  /// their declared types and checked in number. By-reference arguments may be assigned.
  virtual Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) = 0;

  /// Makes a call Invoke hands over. The default looks the member up in Interface() and
  /// converts the arguments, as Invoke describes; an override may make a call it recognises a
  /// shorter way and hand every other call to the default. What a call made a shorter way
  /// leaves in `args`, and what it raises, must be what the default's call would leave and
  /// raise. Invoke hands calls over only to objects that answer to one of the library's own
  /// dispatch interfaces (Catalogue::Library): a class derived elsewhere and built against 1.1
  /// has no such entry in its table of virtual functions, and its calls go to the default's
  /// lookup directly.
  virtual Variant InvokeDirect(std::int32_t memberId, InvokeKind kind, std::span<Variant> args);

  /// The value of an argument InvokeMember received as Int16 or Int32, read without a call
  /// into the library: such an argument holds a signed integer in its type's range. Any other
  /// value is read as Variant::AsInteger reads it.
  static std::int32_t IntegerArgument(const Variant& arg) {
    if (const auto* value = std::get_if<std::int64_t>(&arg.m_value)) [[likely]] {
      return static_cast<std::int32_t>(*value);
    }
    return static_cast<std::int32_t>(arg.AsInteger());
  }

 private:
  // The default call: the member looked up in `itf`, the arguments converted. Private to the
  // library.
  CORVALEN_NO_EXPORT Variant InvokeByTable(const InterfaceInfo& itf, std::int32_t memberId,
                                           InvokeKind kind, std::span<Variant> args);
  // Converts `args` into `values`, runs the member on them and hands the by-reference values
  // back.
  Variant InvokeConverted(const MemberInfo& member, std::span<Variant> args,
                          std::span<Variant> values);
};

}  // namespace corvalen
