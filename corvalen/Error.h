// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::Error, the one error type of the library, and the numbers it raises.
///
/// @par Threads
/// An Error is a plain value. Different errors may be used on different threads at
/// once; one error may be read from several threads.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "corvalen/CorvalenExport.h"

/// Corvalen: the broadcast control, the XML property records and the class catalogue.
namespace corvalen {

/// Number of the library's own errors (0x80040000); they differ by description and source.
inline constexpr std::int32_t ErrLibrary = -2147221504;
/// The platform's type-mismatch error: a value cannot be taken as the type asked for.
inline constexpr std::int32_t ErrTypeMismatch = 13;
/// The platform's overflow error.
inline constexpr std::int32_t ErrOverflow = 6;
/// The platform's "no object" error: an operation needed an object that does not exist.
inline constexpr std::int32_t ErrNoObject = 91;

/// Every failure the library reports: a number, an optional source and a description.
/// what() is the description. Copies and moves are noexcept, as an exception type's must be:
/// the copy of a description happens while an error is thrown or caught.
class CORVALEN_EXPORT Error : public std::runtime_error {
 public:
  /// An error with this number and description; `source` is empty when the error has none.
  Error(std::int32_t number, std::string description, std::string source = {});
  // Defaulted as before, now declared noexcept: the members and their layout are 1.1's, so
  // programs built against it copy an Error as the library does. Should memory run out
  // while the two texts are copied, the program ends, as it would for an exception object
  // whose copy throws.
  /// A copy of the error. Raises nothing.
  Error(const Error&) noexcept = default;
  /// Takes over the other error's texts. Raises nothing.
  Error(Error&&) noexcept = default;
  /// Replaces this error by a copy of the other. Raises nothing.
  Error& operator=(const Error&) noexcept = default;
  /// Replaces this error by the other's texts. Raises nothing.
  Error& operator=(Error&&) noexcept = default;

  /// The error number, e.g.\ ErrLibrary.
  std::int32_t Number() const noexcept;
  /// Where the error was raised; empty when the error has no source.
  const std::string& Source() const noexcept;
  /// The human-readable description, exactly as the system defines it.
  const std::string& Description() const noexcept;

 private:
  std::int32_t m_number;
  std::string m_description;
  std::string m_source;
};

static_assert(std::is_nothrow_copy_constructible_v<Error>);
static_assert(std::is_nothrow_copy_assignable_v<Error>);

}  // namespace corvalen
