// SPDX-License-Identifier: MIT
// Programs built on 1.1 call the library by the symbols 1.1 exported; each must still be there
// and do what it did.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/MemberIds.h"
#include "tests/corvalen/ErrorNumber.h"

namespace corvalen {
namespace {

// Looks up exported symbols by their mangled names in the running process and checks that they
// behave like today's API. The first test calls the old out-of-line AsInteger through a raw
// pointer and compares it with the inline one, value by value. The second checks that the
// InvokeInPlace symbol exists, then exercises the method through an ordinary call. HostObject
// finally plays a class outside the library, to show which of its two virtual entry points Invoke
// uses.
constexpr const char* kAsInteger = "_ZNK8corvalen7Variant9AsIntegerEv";
constexpr const char* kInvokeInPlace =
    "_ZN8corvalen8Dispatch13InvokeInPlaceEiNS_10InvokeKindESt4spanINS_"
    "7VariantELm18446744073709551615EE";

using AsIntegerOutOfLine = std::int64_t (*)(const Variant*);

// Treats a const member function as a free function whose first argument is the object. This
// relies on the platform's C++ ABI passing the object pointer that way. Yields null when the
// symbol is not found, so the caller must check before calling.
AsIntegerOutOfLine FindAsInteger() {
  return reinterpret_cast<AsIntegerOutOfLine>(dlsym(RTLD_DEFAULT, kAsInteger));
}

TEST(BinaryCompatibility, TheOutOfLineAsIntegerOf11ReadsEveryKindAsTheInlineOneDoes) {
  const AsIntegerOutOfLine asInteger = FindAsInteger();
  ASSERT_NE(asInteger, nullptr) << kAsInteger << " is no longer exported";

  const Variant values[] = {Variant(std::int32_t{-7}),
                            Variant(std::int64_t{1} << 40),
                            Variant(std::uint32_t{42}),
                            Variant(std::numeric_limits<std::uint64_t>::max()),
                            Variant("12"),
                            Variant()};
  for (const Variant& value : values) {
    // Zero stands for no error. When a call raises, its result stays 0, so both the error numbers
    // and the results can be compared afterwards, for instance for the unsigned maximum, which
    // does not fit the signed return type.
    std::int32_t inlineError = 0;
    std::int64_t inlineResult = 0;
    try {
      inlineResult = value.AsInteger();
    } catch (const Error& e) {
      inlineError = e.Number();
    }
    std::int32_t symbolError = 0;
    std::int64_t symbolResult = 0;
    try {
      symbolResult = asInteger(&value);
    } catch (const Error& e) {
      symbolError = e.Number();
    }
    EXPECT_EQ(symbolError, inlineError) << value.Text();
    EXPECT_EQ(symbolResult, inlineResult) << value.Text();
  }
}

TEST(BinaryCompatibility, InvokeInPlaceOf11CallsTheMemberAsInvokeDoes) {
  ASSERT_NE(dlsym(RTLD_DEFAULT, kInvokeInPlace), nullptr) << kInvokeInPlace << " is gone";

  auto control = Catalogue::CreateObject("Corvalen.SyncControl");
  // Six arguments match SyncEvent's four integers and two texts; the last one is its ByRef
  // parameter. One argument alone, as below, must raise 450.
  Variant args[] = {Variant(1), Variant(2),         Variant(3),
                    Variant(4), Variant("payload"), Variant("")};
  const Variant result = control->InvokeInPlace(kSyncEventId, InvokeKind::Method, args);
  EXPECT_EQ(result, Variant(true));

  Variant tooFew[] = {Variant(1)};
  EXPECT_EQ(
      ErrorNumberOf([&] { control->InvokeInPlace(kSyncEventId, InvokeKind::Method, tooFew); }),
      450);
}

constexpr std::array<MemberInfo, 1> kPingMembers{
    {{"Ping", 1, InvokeKind::Method, {}, ValueType::Text}}};
constexpr InterfaceInfo kPingItf{"_Ping", "00000000-0000-0000-0000-0000000000AA",
                                 InterfaceRole::Dispatch, kPingMembers};

// A host's own class. Built on 1.1 it would have no InvokeDirect slot, so the library must
// reach its members through InvokeMember alone, whatever the class declares.
class HostObject final : public Dispatch {
 public:
  const InterfaceInfo& Interface() const override { return kPingItf; }
  int directAsked = 0;

 protected:
  // The two overrides return different texts, so the result alone tells which path Invoke took;
  // the counter also catches a direct call whose answer was thrown away.
  Variant InvokeMember(const MemberInfo&, std::span<Variant>) override { return "member"; }
  Variant InvokeDirect(std::int32_t, InvokeKind, std::span<Variant>) override {
    ++directAsked;
    return "direct";
  }
};

TEST(BinaryCompatibility, AHostsOwnClassIsCalledThroughItsMembersOnly) {
  HostObject host;
  EXPECT_EQ(host.Invoke(1, InvokeKind::Method), Variant("member"));
  EXPECT_EQ(host.directAsked, 0);
}

}  // namespace
}  // namespace corvalen
