// SPDX-License-Identifier: MIT
// A sequence of loader operations decoded from the input: only corvalen::Error may come
// out, memory stays sound, and whatever the loader holds at the end holds up.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

namespace {

using corvalen::Variant;
using corvalen::XMLPropertyLoader;

// Ordinary property names stand beside awkward ones: an empty name, one with a blank, one with a
// prefix, node-style names with #, and non-ASCII text.
const char* const kNames[] = {"id",
                              "strName",
                              "#text",
                              "xmlpropertyloader_item",
                              "xmlpropertyloader_root",
                              "a b",
                              "p:x",
                              "名前",
                              "#comment",
                              "",
                              "row",
                              "a"};
const char* const kTags[] = {"xmlpropertyloader_root",
                             "xmlpropertyloader_item",
                             "row",
                             "a",
                             "",
                             "not a name",
                             "p:x",
                             "名前"};

// One flag chooses between free text of at most 16 bytes and a table entry. The table must not be
// empty, because size - 1 would wrap round to the largest std::size_t.
std::string Pick(FuzzedDataProvider& in, const char* const* table, std::size_t size) {
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(16);
  return table[in.ConsumeIntegralInRange<std::size_t>(0, size - 1)];
}

Variant Value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return Variant();
    case 1:
      return Variant(corvalen::Null{});
    case 2:
      return Variant(in.ConsumeIntegral<std::int64_t>());
    case 3:
      return Variant(in.ConsumeBool());
    case 4:
      return Variant(in.ConsumeFloatingPoint<double>());
    default:
      return Variant(in.ConsumeRandomLengthString(64));
  }
}

// Two of the four cases give the ends of the 32-bit range, where arithmetic on a position could
// overflow. The last gives -3 to 5, which lands on or just outside a short list.
std::int32_t Position(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::numeric_limits<std::int32_t>::max();
    case 1:
      return std::numeric_limits<std::int32_t>::min();
    case 2:
      return in.ConsumeIntegral<std::int32_t>();
    default:
      return in.ConsumeIntegralInRange<std::int32_t>(-3, 5);
  }
}

void Step(XMLPropertyLoader& loader, FuzzedDataProvider& in, const std::string& file) {
  constexpr std::size_t kTagCount = sizeof kTags / sizeof *kTags;
  constexpr std::size_t kNameCount = sizeof kNames / sizeof *kNames;
  // Saving and loading reach the disk (with fsync): rare, so the rest gets the time.
  const int choice = in.ConsumeIntegralInRange(0, 63);
  // Choices 62 and 63 become cases 16 and 17, so save and load each get one value in 64. The
  // others wrap round, so 35 becomes case 3. Cases 0 to 13 get four values each, 14 and 15 get
  // three.
  switch (choice >= 62 ? choice - 46 : choice % 16) {
    case 0:
      loader.XML(in.ConsumeRandomLengthString(256));
      break;
    case 1:
      loader.NewLineText(in.ConsumeRandomLengthString(128));
      break;
    case 2:
      loader.ItemsTag(Pick(in, kTags, kTagCount));
      break;
    case 3:
      loader.ItemTag(Pick(in, kTags, kTagCount));
      break;
    case 4:
      (void)loader.Prop(Pick(in, kNames, kNameCount));
      break;
    case 5: {
      // The name is drawn in its own statement because C++ does not fix the order in which
      // arguments are evaluated. Drawn inside the call, the same input could decode differently
      // under another compiler.
      const std::string name = Pick(in, kNames, kNameCount);
      loader.Prop(name, Value(in));
      break;
    }
    case 6:
      (void)loader.HasProp(Pick(in, kNames, kNameCount));
      break;
    case 7:
      (void)loader.GetPropName(in.ConsumeIntegral<std::int16_t>());
      break;
    case 8:
      (void)loader.GetPropCnt();
      break;
    case 9:
      (void)loader.AddData();
      break;
    case 10:
      loader.MoveNext();
      break;
    case 11:
      loader.MovePrevious();
      break;
    case 12:
      (void)loader.MoveTo(Position(in));
      break;
    case 13:
      (void)loader.Eof();
      (void)loader.Bof();
      break;
    case 14: {
      XMLPropertyLoader other;
      // If reading or loading the text raises an error, the loader under test has not been
      // replaced and the run goes on with it.
      other.XML(loader.XML());
      if (in.ConsumeBool()) loader = std::move(other);
      break;
    }
    case 15: {
      // Moves the contents out and back, so the loader is assigned to while in its moved-from
      // state.
      XMLPropertyLoader moved(std::move(loader));
      loader = std::move(moved);
      break;
    }
    case 16:
      loader.SaveData(file);
      break;
    // This is case 17. The file is removed after each input, so it may not exist unless an earlier
    // step of the same input saved it.
    default:
      (void)loader.LoadData(file);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvalen::fuzz::InstallHostHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process. The process id keeps fuzzers running in parallel off each other's
  // file.
  static const std::string file =
      (std::filesystem::temp_directory_path() /
       ("fuzz_loader_operations." + std::to_string(::getpid()) + ".xml"))
          .string();
  FuzzedDataProvider in(data, size);
  XMLPropertyLoader loader;
  // Stops when the input runs out, since an empty provider returns only the lowest values and each
  // further step would repeat case 0 with empty text.
  for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
    // The try sits inside the loop so that a failed step does not end the sequence: later steps
    // run on whatever state the failure left.
    try {
      Step(loader, in, file);
    } catch (const corvalen::Error&) {
      // Every failure the loader reports is one of these; anything else ends the run.
    }
  }
  try {
    (void)loader.MoveTo(0);
    // Broken aborts instead of throwing, so the catch below cannot hide a failed check.
    corvalen::fuzz::CheckLoaded(loader);
  } catch (const corvalen::Error&) {
    // Nothing loaded (91) or no item at 0 (an ItemsTag changed before AddData).
  }
  ::unlink(file.c_str());
  return 0;
}
