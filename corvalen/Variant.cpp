#include "corvalen/Variant.h"

#include <charconv>
#include <limits>

#include "corvalen/Error.h"

namespace corvalen {

namespace {

constexpr std::int32_t kErrTypeMismatch = 13;

[[noreturn]] void RaiseTypeMismatch() { throw Error(kErrTypeMismatch, "型が一致しません。"); }

template <typename T>
std::string ToChars(T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 64 characters hold every integer and the shortest form of every double.
  return std::string(buffer, end);
}

}  // namespace

Variant::Kind Variant::Type() const noexcept {
  switch (m_value.index()) {
    case 0:
      return Kind::Empty;
    case 1:
      return Kind::Null;
    case 2:
      return Kind::Bool;
    case 3:
    case 4:
      return Kind::Integer;
    case 5:
      return Kind::Double;
    default:
      return Kind::Text;
  }
}

std::string Variant::Text() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(Null) const { return {}; }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(std::int64_t v) const { return ToChars(v); }
    std::string operator()(std::uint64_t v) const { return ToChars(v); }
    std::string operator()(double v) const {
      if (v != v) return "nan";
      if (v == std::numeric_limits<double>::infinity()) return "inf";
      if (v == -std::numeric_limits<double>::infinity()) return "-inf";
      return ToChars(v);
    }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, m_value);
}

bool Variant::AsBool() const {
  if (const bool* v = std::get_if<bool>(&m_value)) return *v;
  RaiseTypeMismatch();
}

std::int64_t Variant::AsInteger() const {
  if (const auto* v = std::get_if<std::int64_t>(&m_value)) return *v;
  if (const auto* v = std::get_if<std::uint64_t>(&m_value)) {
    if (*v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw Error(ErrOverflow, "オーバーフローしました。");
    }
    return static_cast<std::int64_t>(*v);
  }
  RaiseTypeMismatch();
}

double Variant::AsDouble() const {
  if (const auto* v = std::get_if<double>(&m_value)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&m_value)) return static_cast<double>(*v);
  if (const auto* v = std::get_if<std::uint64_t>(&m_value)) return static_cast<double>(*v);
  RaiseTypeMismatch();
}

const std::string& Variant::AsString() const {
  if (const auto* v = std::get_if<std::string>(&m_value)) return *v;
  RaiseTypeMismatch();
}

}  // namespace corvalen
