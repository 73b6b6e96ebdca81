// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::Variant, the value of any kind that catalogue calls take and return.
///
/// @par Threads
/// A Variant is a plain value, like std::string. Different values may be used on
/// different threads at once; one value may be read, not written, from several threads.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "corvalen/CorvalenExport.h"

namespace corvalen {

/// The null value, distinct from the empty (unset) value.
struct Null {
  /// Every null equals every other.
  friend bool operator==(Null, Null) noexcept = default;
};

namespace detail {
template <typename T>
inline constexpr bool kIsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !kIsCharacter<T>;
}  // namespace detail

/// A value of any kind: empty (the default), null, bool, integer, double or UTF-8 text.
class CORVALEN_EXPORT Variant {
 public:
  /// The kind of value a variant holds: Empty (unset, the default), Null, Bool, Integer (a
  /// signed or unsigned 64-bit integer), Double or Text (UTF-8).
  enum class Kind { Empty, Null, Bool, Integer, Double, Text };

  /// The empty value.
  Variant() noexcept = default;
  /// The null value.
  Variant(Null) noexcept : m_value(Null{}) {}
  /// A Boolean.
  Variant(bool value) noexcept : m_value(value) {}
  /// An integer of any integer type but bool and the character types, held as 64 bits.
  template <detail::Integer T>
  Variant(T value) noexcept {
    if constexpr (std::is_signed_v<T>) {
      m_value = static_cast<std::int64_t>(value);
    } else {
      m_value = static_cast<std::uint64_t>(value);
    }
  }
  /// A double.
  Variant(double value) noexcept : m_value(value) {}
  /// Text, taken over without a copy.
  Variant(std::string value) noexcept : m_value(std::move(value)) {}
  /// A copy of the text.
  Variant(std::string_view value) : m_value(std::string(value)) {}
  /// Text; a string literal never becomes a bool, and a null pointer gives "".
  Variant(const char* value) : m_value(std::string(value ? value : "")) {}

  /// A new Boolean value, without a temporary variant.
  template <std::same_as<bool> B>  // a template, so a pointer never becomes a bool here
  Variant& operator=(B value) noexcept {
    m_value = value;
    return *this;
  }
  /// A new integer value, without a temporary variant.
  template <detail::Integer T>
  Variant& operator=(T value) noexcept {
    if constexpr (std::is_signed_v<T>) {
      m_value = static_cast<std::int64_t>(value);
    } else {
      m_value = static_cast<std::uint64_t>(value);
    }
    return *this;
  }

  /// What the variant holds; both signed and unsigned integers are Kind::Integer.
  Kind Type() const noexcept {
    // The held alternatives follow the kinds, with the unsigned integer after the signed one:
    // arithmetic, not a table in the library's data that every caller loads first.
    const std::size_t index = m_value.index();
    return static_cast<Kind>(index - (index > 3 ? 1 : 0));
  }
  /// True when the variant is empty.
  bool IsEmpty() const noexcept { return Type() == Kind::Empty; }
  /// True when the variant holds null.
  bool IsNull() const noexcept { return Type() == Kind::Null; }
  /// True when the variant holds a Boolean: Type() == Kind::Bool, tested without the kinds'
  /// arithmetic.
  bool IsBool() const noexcept { return std::holds_alternative<bool>(m_value); }
  /// True when the variant holds text: Type() == Kind::Text, tested without the kinds'
  /// arithmetic.
  bool IsText() const noexcept { return std::holds_alternative<std::string>(m_value); }

  /// The text that concatenation with "" gives: text unchanged, empty and null give "",
  /// integers their decimal digits, a bool "True" or "False", a double the shortest
  /// decimal that reads back as the same double ("0.1", "1e+20", "nan", "inf").
  std::string Text() const;

  /// The held bool; raises Error 13 (type mismatch) for any other kind.
  bool AsBool() const {
    if (const bool* v = std::get_if<bool>(&m_value)) return *v;
    RaiseTypeMismatch();
  }
  /// The held integer; raises Error 13 for any other kind and Error 6 (overflow)
  /// for an unsigned value above the signed 64-bit range.
  // Exported although inline: programs built on 1.1 call it out of line.
  CORVALEN_EXPORT std::int64_t AsInteger() const {
    // Every signed type is held as int64_t: the usual case needs no call into the library.
    if (const auto* v = std::get_if<std::int64_t>(&m_value)) [[likely]]
      return *v;
    return UnsignedAsInteger();
  }
  /// The held double, or an integer converted to double; raises Error 13 otherwise.
  double AsDouble() const;
  /// The held text; raises Error 13 for any other kind.
  const std::string& AsString() const {
    if (const auto* v = std::get_if<std::string>(&m_value)) return *v;
    RaiseTypeMismatch();
  }
  /// Whether the variant holds a signed integer (as every signed type is held) in [min, max].
  bool HoldsSigned(std::int64_t min, std::int64_t max) const noexcept {
    const auto* v = std::get_if<std::int64_t>(&m_value);
    return v != nullptr && *v >= min && *v <= max;
  }

  /// The held text, to be changed in place (its room is kept); raises Error 13 for any other
  /// kind.
  std::string& TextRef() {
    if (auto* v = std::get_if<std::string>(&m_value)) return *v;
    RaiseTypeMismatch();
  }

  /// Exchanges the held text with `text`, copying neither: a way to lend a buffer to the
  /// variant or take its text out. A variant of another kind first becomes the empty text.
  void SwapText(std::string& text) noexcept {
    if (auto* held = std::get_if<std::string>(&m_value)) {
      held->swap(text);
    } else {
      m_value.emplace<std::string>().swap(text);
    }
  }
  /// Makes the variant hold a copy of `text`, reusing the room of the text it holds.
  void AssignText(std::string_view text) {
    // The usual refill, a text as long as the one held, is only the copy, done here (a move:
    // the text may lie in the variant's own room).
    auto* held = std::get_if<std::string>(&m_value);
    if (held != nullptr && text.size() == held->size()) [[likely]] {
      if (!text.empty()) std::char_traits<char>::move(held->data(), text.data(), text.size());
      return;
    }
    ReplaceText(text);
  }

  /// True when both hold the same kind and the same value; a signed and an unsigned integer
  /// of equal value differ.
  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  // Reads converted arguments without a call into the library (Dispatch::IntegerArgument).
  friend class Dispatch;

  [[noreturn]] static void RaiseTypeMismatch();
  // AsInteger out of line, for any value; the inline AsInteger calls it for all but a signed
  // integer.
  std::int64_t UnsignedAsInteger() const;
  // AssignText for a text of another length, or a variant that holds no text.
  void ReplaceText(std::string_view text);

  std::variant<std::monostate, Null, bool, std::int64_t, std::uint64_t, double, std::string>
      m_value;
};

}  // namespace corvalen
