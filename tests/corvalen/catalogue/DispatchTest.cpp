// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/Dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "tests/corvalen/ErrorNumber.h"
#include "tests/corvalen/VariantPrinter.h"

namespace corvalen {
namespace {

// Checks how Dispatch turns a late-bound call into a call of a described member: the entry is
// found by id and kind, the arguments are converted to their declared types, the by-ref ones are
// written back, and a step that fails raises a numbered error. The constexpr tables describe a
// small interface and Recorder implements it, logging what reaches InvokeMember, so a test can
// tell a call refused beforehand from one that ran. The table at the end drives Dispatch::Coerce
// directly, with one value and one declared type per row.
constexpr std::array<ParamInfo, 3> kEchoParams{{
    {"n", ValueType::Int32, false},
    {"t", ValueType::Text, true},
    {"b", ValueType::Bool, true},
}};
constexpr std::array<ParamInfo, 1> kSmallParam{{{"V", ValueType::Int16, false}}};
// Small has two entries under the one id 11, so the kind alone separates the read from the write.
// The write declares Int16, so a value such as 40000 has to fail in conversion, before the member
// runs.
constexpr std::array<MemberInfo, 3> kMembers{{
    {"Echo", 10, InvokeKind::Method, kEchoParams, ValueType::Text},
    {"Small", 11, InvokeKind::PropertyGet, {}, ValueType::Int32},
    {"Small", 11, InvokeKind::PropertyPut, kSmallParam, ValueType::None},
}};
constexpr InterfaceInfo kRecorderItf{"_Recorder", "00000000-0000-0000-0000-000000000001",
                                     InterfaceRole::Dispatch, kMembers};

// Records what the member received; Echo appends to its by-ref text and stores `answer`
// into its by-ref Boolean.
class Recorder final : public Dispatch {
 public:
  const InterfaceInfo& Interface() const override { return kRecorderItf; }

  std::vector<std::vector<Variant>> calls;
  // Goes into the by-ref Boolean unconverted, so a test can answer with a number or a text and see
  // what the write-back makes of it.
  Variant answer = true;
  // Starts at a non-zero value, so a refused write can be told from one that stored zero.
  std::int16_t small = 7;
  bool raise = false;  // Echo raises after assigning its by-ref arguments

 protected:
  // Logs a copy of the arguments before touching them, so calls holds the converted input and not
  // the answers. The arguments are indexed without a check, which relies on Invoke having matched
  // the count against the member's table entry first.
  Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) override {
    calls.emplace_back(args.begin(), args.end());
    if (member.name == "Echo") {
      args[1] = args[1].AsString() + "!";
      args[2] = answer;
      // By now args holds both answers, so a test can check that they do not reach the caller of a
      // failed call.
      if (raise) throw Error(5, "raised by the member");
      return "n=" + std::to_string(args[0].AsInteger());
    }
    if (member.kind == InvokeKind::PropertyGet) return small;
    // An argument already converted to the declared Int16 fits, so the cast loses nothing.
    small = static_cast<std::int16_t>(args[0].AsInteger());
    return {};
  }
};

TEST(DispatchInvoke, ConvertsArgumentsAndWritesByRefOnesBack) {
  Recorder r;
  std::array<Variant, 3> args{"12", 5, 0};  // text for an integer, an integer for text
  EXPECT_EQ(r.Invoke(10, InvokeKind::Method, args), Variant("n=12"));
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], (std::vector<Variant>{12, "5", false}));  // declared kinds
  EXPECT_EQ(args[0], Variant("12"));                              // by value: untouched
  EXPECT_EQ(args[1], Variant("5!"));
  EXPECT_EQ(args[2], Variant(true));
}

TEST(DispatchInvoke, ByRefAnswerIsWrittenBackInItsDeclaredType) {
  Recorder r;
  r.answer = 5;  // any non-zero number is True
  std::array<Variant, 3> args{1, Variant(), Variant()};
  r.Invoke(10, InvokeKind::Method, args);
  EXPECT_EQ(args[1], Variant("!"));  // empty text in, appended to
  EXPECT_EQ(args[2], Variant(true));

  r.answer = "not a Boolean";
  // The member itself finishes here. It is the conversion of its answer to the declared Boolean
  // that fails, with the same 13 as an argument that cannot be converted.
  EXPECT_EQ(ErrorNumberOf([&] { r.Invoke(10, InvokeKind::Method, args); }), 13);
}

TEST(DispatchInvoke, MemberThatRaisesLeavesTheCallersArgumentsAsTheyWere) {
  Recorder r;
  r.raise = true;
  std::array<Variant, 3> args{1, "kept", false};
  for (int round = 0; round < 2; ++round) {  // the reused argument room holds no stale answer
    EXPECT_EQ(ErrorNumberOf([&] { r.Invoke(10, InvokeKind::Method, args); }), 5);
    EXPECT_EQ(args, (std::array<Variant, 3>{1, "kept", false}));
  }
  r.raise = false;
  EXPECT_EQ(r.Invoke(10, InvokeKind::Method, args), Variant("n=1"));
  // A single "!" shows that the two failed rounds left nothing behind in the text.
  EXPECT_EQ(args[1], Variant("kept!"));
}

TEST(DispatchInvoke, PropertyReadAndWriteShareTheIdAndAreToldApartByKind) {
  Recorder r;
  std::array<Variant, 1> value{300};
  EXPECT_TRUE(r.Invoke(11, InvokeKind::PropertyPut, value).IsEmpty());
  EXPECT_EQ(r.Invoke(11, InvokeKind::PropertyGet), Variant(300));
  // A caller that does not know whether it is a method or a property asks for both.
  EXPECT_EQ(r.Invoke(11, InvokeKind::Method | InvokeKind::PropertyGet), Variant(300));
}

TEST(DispatchInvoke, RejectsUnknownMembersAndWrongArgumentCountsBeforeCalling) {
  Recorder r;
  // Two and four lie on either side of Echo's three parameters.
  std::array<Variant, 2> two{1, 2};
  std::array<Variant, 4> four{1, 2, 3, 4};
  // The numbers follow the step that fails: 438 when no entry matches both id and kind, 450 when
  // one matches but the count differs. Writing to Echo with two arguments is wrong on both grounds
  // and gives 438, so the kind is checked before the count.
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t number;
  } rows[] = {
      {"unknown id", [&] { r.Invoke(99, InvokeKind::Method); }, 438},
      {"id of another interface", [&] { r.Invoke(0x60030007, InvokeKind::Method); }, 438},
      {"method call of a property", [&] { r.Invoke(11, InvokeKind::Method); }, 438},
      {"write of a method", [&] { r.Invoke(10, InvokeKind::PropertyPut, two); }, 438},
      {"too few", [&] { r.Invoke(10, InvokeKind::Method, two); }, 450},
      {"too many", [&] { r.Invoke(10, InvokeKind::Method, four); }, 450},
      {"none for a write", [&] { r.Invoke(11, InvokeKind::PropertyPut); }, 450},
  };
  for (const Row& row : rows) EXPECT_EQ(ErrorNumberOf(row.call), row.number) << row.what;
  // InvokeMember logs before anything else, so an empty log shows that the refusals came earlier.
  EXPECT_TRUE(r.calls.empty());

  // The rows above compare the numbers; here the error is caught to compare its text.
  try {
    r.Invoke(99, InvokeKind::Method);
  } catch (const Error& e) {
    EXPECT_EQ(e.Description(),
              "オブジェクトは、このプロパティまたはメソッドをサポートしていません。");
  }
  try {
    r.Invoke(10, InvokeKind::Method, two);
  } catch (const Error& e) {
    EXPECT_EQ(e.Description(),
              "引数の数が一致していません。または不正なプロパティを指定しています。");
  }
}

TEST(DispatchInvoke, BadArgumentLeavesEverythingUnchanged) {
  Recorder r;
  std::array<Variant, 3> args{"twelve", "t", false};
  EXPECT_EQ(ErrorNumberOf([&] { r.Invoke(10, InvokeKind::Method, args); }), 13);
  // 40000 is a number but lies above 32767, the top of the declared Int16, so it gives 6, where
  // "twelve" is no number and gives 13.
  std::array<Variant, 1> big{40000};
  EXPECT_EQ(ErrorNumberOf([&] { r.Invoke(11, InvokeKind::PropertyPut, big); }), 6);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(args[1], Variant("t"));
  EXPECT_EQ(r.small, 7);
}

TEST(DispatchMemberId, LooksNamesUpIgnoringCase) {
  Recorder r;
  EXPECT_EQ(r.MemberId("Echo"), 10);
  EXPECT_EQ(r.MemberId("SMALL"), 11);
  // A leading part of a name is no match; the whole name has to agree.
  EXPECT_EQ(ErrorNumberOf([&] { r.MemberId("Ech"); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { r.MemberId(""); }), 438);
}

TEST(DispatchEvents, ObjectWithoutEventsRefusesASink) {
  Recorder r;
  EXPECT_EQ(ErrorNumberOf([&] { r.Advise(nullptr); }), 438);
  r.Unadvise();  // nothing attached: nothing happens
}

// One row: a value (and how the table writes it), the declared type, and what it converts
// to or the error it raises.
struct CoerceRow {
  const char* written;
  Variant in;
  ValueType type;
  // Empty when the conversion is expected to raise; error then holds the number.
  std::optional<Variant> out;
  std::int32_t error = 0;
};

// Also names the discovered tests, from the table's own text alone so that a fault cannot
// rename a test: "\"12abc\"->Int32".
void PrintTo(const CoerceRow& row, std::ostream* os) {
  // Indexed by the numeric value of ValueType, so the order here must follow the enumerators. A
  // new enumerator needs its name at the same place.
  static constexpr const char* kTypes[] = {"None", "Text", "Int16", "Int32", "Bool", "Variant"};
  std::string text = row.written;
  for (char& c : text) {
    if (c == ' ') c = '_';
  }
  *os << text << "->" << kTypes[static_cast<int>(row.type)];
}

class DispatchCoerce : public testing::TestWithParam<CoerceRow> {};

TEST_P(DispatchCoerce, ConvertsAsALateBoundCallerExpects) {
  const CoerceRow& row = GetParam();
  if (row.out) {
    EXPECT_EQ(Dispatch::Coerce(row.in, row.type), *row.out);
  } else {
    EXPECT_EQ(ErrorNumberOf([&] { Dispatch::Coerce(row.in, row.type); }), row.error);
  }
}

using VT = ValueType;
// Formed from a 64-bit literal, since 2147483648 does not fit an int before the minus is applied.
// The row with kMinInt32 - 1 then does not overflow either.
const std::int64_t kMinInt32 = -2147483648LL;
// The value is used twice: as its source text for the test name and as the value itself. The
// variadic part carries the type, the expected result and, where needed, the error number.
#define ROW(in, ...) \
  CoerceRow { #in, in, __VA_ARGS__ }
// Halves go to the even neighbour: "2.5" gives 2, "3.5" gives 4 and -2.5 gives -2. The range is
// tested after rounding, so 2147483647.4 still fits while 2147483647.5 becomes 2147483648 and
// gives 6. Text that is no number gives 13, and Null gives 94 for Text, Int32 and Bool. True
// becomes -1 as an integer.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchCoerce,
    testing::Values(
        // text
        ROW("日本語", VT::Text, "日本語"), ROW(Variant(), VT::Text, ""), ROW(-42, VT::Text, "-42"),
        ROW(0.5, VT::Text, "0.5"), ROW(true, VT::Text, "True"), ROW(Null{}, VT::Text, {}, 94),
        // 32-bit integers
        ROW(2147483647, VT::Int32, 2147483647), ROW(kMinInt32, VT::Int32, kMinInt32),
        ROW(2147483648LL, VT::Int32, {}, 6), ROW(kMinInt32 - 1, VT::Int32, {}, 6),
        ROW(std::uint64_t{1} << 63, VT::Int32, {}, 6), ROW(" 12 ", VT::Int32, 12),
        ROW("-7", VT::Int32, -7), ROW("+7", VT::Int32, 7), ROW("2.5", VT::Int32, 2),
        ROW("3.5", VT::Int32, 4), ROW("1e3", VT::Int32, 1000), ROW("2147483648", VT::Int32, {}, 6),
        ROW("1e400", VT::Int32, {}, 6), ROW("1e-400", VT::Int32, 0), ROW("", VT::Int32, {}, 13),
        ROW("12abc", VT::Int32, {}, 13), ROW("inf", VT::Int32, {}, 13),
        ROW("nan", VT::Int32, {}, 13), ROW("-", VT::Int32, {}, 13), ROW(-2.5, VT::Int32, -2),
        ROW(2147483647.4, VT::Int32, 2147483647), ROW(2147483647.5, VT::Int32, {}, 6),
        ROW(std::numeric_limits<double>::quiet_NaN(), VT::Int32, {}, 6), ROW(true, VT::Int32, -1),
        ROW(Variant(), VT::Int32, 0), ROW(Null{}, VT::Int32, {}, 94),
        // 16-bit integers
        ROW(32767, VT::Int16, 32767), ROW(-32768, VT::Int16, -32768), ROW(32768, VT::Int16, {}, 6),
        ROW("-32769", VT::Int16, {}, 6),
        // Booleans
        ROW(false, VT::Bool, false), ROW(-1, VT::Bool, true), ROW(0, VT::Bool, false),
        ROW(0.25, VT::Bool, true), ROW("true", VT::Bool, true), ROW("FALSE", VT::Bool, false),
        ROW("0", VT::Bool, false), ROW("2", VT::Bool, true), ROW("yes", VT::Bool, {}, 13),
        ROW("", VT::Bool, {}, 13), ROW(Variant(), VT::Bool, false), ROW(Null{}, VT::Bool, {}, 94),
        // variants pass unchanged
        ROW(Null{}, VT::Variant, Null{}), ROW(1.5, VT::Variant, 1.5)));

}  // namespace
}  // namespace corvalen
