// SPDX-License-Identifier: MIT
#pragma once

#include <ios>
#include <ostream>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"

namespace corvalen {

// How GoogleTest shows a Variant in a failure: its kind and value ("Integer(3)",
// "Text(\"abc\")", "Null"), not the bytes of the object. Include it wherever a test
// compares Variants, so that every test file prints them alike.
inline void PrintTo(const Variant& value, std::ostream* os) {
  switch (value.Type()) {
    case Variant::Kind::Empty:
      *os << "Empty";
      return;
    case Variant::Kind::Null:
      *os << "Null";
      return;
    case Variant::Kind::Bool:
      *os << "Bool(" << (value.AsBool() ? "true" : "false") << ")";
      return;
    case Variant::Kind::Integer: {
      std::string digits;
      try {
        digits = std::to_string(value.AsInteger());
      } catch (const Error&) {  // unsigned, above the signed 64-bit range
        digits = value.Text();
      }
      *os << "Integer(" << digits << ")";
      return;
    }
    case Variant::Kind::Double: {
      const std::streamsize precision = os->precision(17);  // every digit that tells doubles apart
      *os << "Double(" << value.AsDouble() << ")";
      os->precision(precision);
      return;
    }
    case Variant::Kind::Text:
      *os << "Text(\"" << value.AsString() << "\")";
      return;
  }
  *os << "Variant(?)";
}

}  // namespace corvalen
