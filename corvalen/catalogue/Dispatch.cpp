// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/Dispatch.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/catalogue/AsciiCase.h"
#include "corvalen/catalogue/Catalogue.h"

namespace corvalen {

namespace {

constexpr std::int32_t kErrInvalidNull = 94;
constexpr std::int32_t kErrNoMember = 438;
constexpr std::int32_t kErrArgumentCount = 450;

// Enough for every published member; longer argument lists fall back to the heap.
constexpr std::size_t kInlineArgs = 8;

[[noreturn]] void RaiseTypeMismatch() { throw Error(ErrTypeMismatch, "型が一致しません。"); }
[[noreturn]] void RaiseOverflow() { throw Error(ErrOverflow, "オーバーフローしました。"); }

using detail::EqualsIgnoringAsciiCase;

// InvokeDirect is a slot that 1.1's table of virtual functions lacks, so a host's class built
// on 1.1 must never be asked. Only the library's own classes implement its dispatch
// interfaces.
bool AsksDirectly(const InterfaceInfo& itf) {
  if (itf.role != InterfaceRole::Dispatch) return false;
  // The library's interfaces never move: their bounds are read once, not at every call.
  struct Bounds {
    const InterfaceInfo* first;
    const InterfaceInfo* last;
  };
  static const Bounds own = [] {
    const std::span<const InterfaceInfo> all = Catalogue::Library().interfaces;
    return Bounds{all.data(), all.data() + all.size()};
  }();
  return std::less_equal<>()(own.first, &itf) && std::less<>()(&itf, own.last);
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A decimal number written as text: optional sign, digits with an optional fraction and
// exponent. Words such as "inf" or "nan" that the standard parser also takes are refused.
bool ParseNumber(std::string_view text, double& out) {
  text = TrimSpaces(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
    return false;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Still a number: beyond every integer range, or so small that it rounds to 0.
    const auto exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() &&
                      text[exponent + 1] == '-';
    out = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (negative) out = -out;
  return true;
}

std::int64_t RoundToInteger(double value, std::int64_t min, std::int64_t max) {
  const double rounded = std::nearbyint(value);  // ties to even in the default mode
  if (!(rounded >= static_cast<double>(min) && rounded <= static_cast<double>(max))) {
    RaiseOverflow();
  }
  return static_cast<std::int64_t>(rounded);
}

std::int64_t ToInteger(const Variant& value, std::int64_t min, std::int64_t max) {
  std::int64_t result = 0;
  switch (value.Type()) {
    case Variant::Kind::Empty:
      return 0;
    case Variant::Kind::Bool:
      return value.AsBool() ? -1 : 0;
    case Variant::Kind::Integer:
      result = value.AsInteger();
      break;
    case Variant::Kind::Double:
      return RoundToInteger(value.AsDouble(), min, max);
    case Variant::Kind::Text: {
      double number = 0;
      if (!ParseNumber(value.AsString(), number)) RaiseTypeMismatch();
      return RoundToInteger(number, min, max);
    }
    case Variant::Kind::Null:
      break;  // handled by the caller
  }
  if (result < min || result > max) RaiseOverflow();
  return result;
}

bool ToBool(const Variant& value) {
  switch (value.Type()) {
    case Variant::Kind::Bool:
      return value.AsBool();
    case Variant::Kind::Integer:
      return value.AsInteger() != 0;
    case Variant::Kind::Double:
      return value.AsDouble() != 0;
    case Variant::Kind::Text: {
      const std::string_view text = TrimSpaces(value.AsString());
      if (EqualsIgnoringAsciiCase(text, "True")) return true;
      if (EqualsIgnoringAsciiCase(text, "False")) return false;
      double number = 0;
      if (!ParseNumber(text, number)) RaiseTypeMismatch();
      return number != 0;
    }
    default:
      return false;
  }
}

[[noreturn, gnu::cold]] void RaiseNoMember() {
  throw Error(kErrNoMember, "オブジェクトは、このプロパティまたはメソッドをサポートしていません。");
}

[[noreturn, gnu::cold]] void RaiseArgumentCount() {
  throw Error(kErrArgumentCount,
              "引数の数が一致していません。または不正なプロパティを指定しています。");
}

[[gnu::always_inline]] inline const MemberInfo& FindMember(const InterfaceInfo& itf,
                                                           std::int32_t memberId, InvokeKind kind,
                                                           std::size_t argumentCount) {
  for (const MemberInfo& candidate : itf.members) {
    if (candidate.memberId == memberId && Includes(kind, candidate.kind)) {
      if (argumentCount != candidate.params.size()) RaiseArgumentCount();
      return candidate;
    }
  }
  RaiseNoMember();
}

// Whether a value already is what an argument of `type` becomes, so that converting it would
// only copy it. An integer held unsigned is converted, so the member sees it held signed.
[[gnu::always_inline]] inline bool Fits(const Variant& value, ValueType type) {
  // Tested in the order arguments most often come in: integers, then texts.
  if (type == ValueType::Int32) {
    return value.HoldsSigned(std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max());
  }
  if (type == ValueType::Text) return value.Type() == Variant::Kind::Text;
  if (type == ValueType::Int16) {
    return value.HoldsSigned(std::numeric_limits<std::int16_t>::min(),
                             std::numeric_limits<std::int16_t>::max());
  }
  if (type == ValueType::Bool) return value.Type() == Variant::Kind::Bool;
  return type == ValueType::Variant || type == ValueType::None;
}

// The converted arguments of the Invoke calls running on this thread, one array per nesting
// depth. The arrays outlive the calls, so a text argument is copied into room it already has.
struct ArgumentFrames {
  std::vector<std::unique_ptr<std::array<Variant, kInlineArgs>>> frames;
  std::size_t depth = 0;
};

thread_local ArgumentFrames t_argumentFrames;

class FrameLease {
 public:
  FrameLease() : m_frames(t_argumentFrames) {
    if (m_frames.frames.size() <= m_frames.depth) {
      m_frames.frames.push_back(std::make_unique<std::array<Variant, kInlineArgs>>());
    }
    m_values = m_frames.frames[m_frames.depth].get();
    ++m_frames.depth;
  }
  FrameLease(const FrameLease&) = delete;
  FrameLease& operator=(const FrameLease&) = delete;
  ~FrameLease() { --m_frames.depth; }

  std::span<Variant> Values(std::size_t count) const {
    return std::span<Variant>(*m_values).first(count);
  }

 private:
  ArgumentFrames& m_frames;
  std::array<Variant, kInlineArgs>* m_values;
};

}  // namespace

Dispatch::~Dispatch() = default;

std::int32_t Dispatch::MemberId(std::string_view name) const {
  for (const MemberInfo& member : Interface().members) {
    if (EqualsIgnoringAsciiCase(member.name, name)) return member.memberId;
  }
  RaiseNoMember();
}

Variant Dispatch::Invoke(std::int32_t memberId, InvokeKind kind, std::span<Variant> args) {
  // Both calls are the last thing done, so the callee builds the result where the caller wants
  // it and Invoke keeps nothing of its own around the call.
  const InterfaceInfo& itf = Interface();
  if (AsksDirectly(itf)) return InvokeDirect(memberId, kind, args);
  return InvokeByTable(itf, memberId, kind, args);
}

// Out of line, so that a call made by InvokeDirect pays nothing for the frames below.
Variant Dispatch::InvokeByTable(const InterfaceInfo& itf, std::int32_t memberId, InvokeKind kind,
                                std::span<Variant> args) {
  const MemberInfo& member = FindMember(itf, memberId, kind, args.size());
  const std::span<const ParamInfo> params = member.params;
  if (params.size() > kInlineArgs) {
    std::vector<Variant> values(args.begin(), args.end());
    return InvokeConverted(member, args, values);
  }
  const FrameLease lease;
  return InvokeConverted(member, args, lease.Values(params.size()));
}

Variant Dispatch::InvokeConverted(const MemberInfo& member, std::span<Variant> args,
                                  std::span<Variant> values) {
  const std::span<const ParamInfo> params = member.params;
  // Every argument is converted before the member runs, so a bad one changes nothing.
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (Fits(args[i], params[i].type)) {
      values[i] = args[i];
    } else {
      values[i] = Coerce(args[i], params[i].type);
    }
  }

  // From here on `this` may be gone; only the static member description and locals are used.
  Variant result = InvokeMember(member, values);

  // The by-reference values change places with the caller's, so the frame keeps their room.
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!params[i].byRef) continue;
    if (Fits(values[i], params[i].type)) {
      std::swap(args[i], values[i]);
    } else {
      args[i] = Coerce(values[i], params[i].type);
    }
  }
  return result;
}

Variant Dispatch::InvokeInPlace(std::int32_t memberId, InvokeKind kind, std::span<Variant> args) {
  return Invoke(memberId, kind, args);
}

Variant Dispatch::InvokeDirect(std::int32_t memberId, InvokeKind kind, std::span<Variant> args) {
  return InvokeByTable(Interface(), memberId, kind, args);
}

void Dispatch::Advise(std::shared_ptr<Dispatch>) { RaiseNoMember(); }

void Dispatch::Unadvise() {}

Variant Dispatch::Coerce(const Variant& value, ValueType type) {
  if (type == ValueType::Variant || type == ValueType::None) return value;
  if (value.IsNull()) throw Error(kErrInvalidNull, "Null の使い方が不正です。");
  switch (type) {
    case ValueType::Text:
      if (value.Type() == Variant::Kind::Text) return value;
      return Variant(value.Text());
    case ValueType::Int16:
      return Variant(
          static_cast<std::int16_t>(ToInteger(value, std::numeric_limits<std::int16_t>::min(),
                                              std::numeric_limits<std::int16_t>::max())));
    case ValueType::Int32:
      return Variant(
          static_cast<std::int32_t>(ToInteger(value, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max())));
    case ValueType::Bool:
      return Variant(ToBool(value));
    default:
      return value;
  }
}

}  // namespace corvalen
