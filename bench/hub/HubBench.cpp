// SPDX-License-Identifier: MIT
// Broadcast cost per control, typed and through the published names, against a plain loop
// of std::function calls, Qt signals and Boost.Signals2 doing the same work, and the cost of
// creating and destroying controls. Every broadcast benchmark also counts the heap
// allocations its timed loop makes, per control reached.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <boost/signals2/signal.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/hub/QtEmitter.h"
#include "bench/support/CountedAllocations.h"
#include "corvalen/Variant.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/catalogue/EventSink.h"
#include "corvalen/sync/SyncControl.h"
#include "quillby/toolkit/SyncHost.h"

namespace {

using corvalen::CorvalenEvent;
using corvalen::SyncControl;

const std::string kPayload =
    "<id>1</id><strName>山田 太郎</strName><strAddr>東京都千代田区1-1</strAddr>"
    "<strTel>03-1234-5678</strTel><strFax>03-1234-5679</strFax>";

// The trivial host every variant calls: it reads its own copy of the payload.
std::size_t g_sink = 0;
void Host(CorvalenEvent& e) {
  benchmark::DoNotOptimize(e.Delivery.data());
  g_sink += e.Delivery.size();
}

struct Tally {
  std::int32_t accepted = 0;
  std::int32_t cancelled = 0;
  void Count(const CorvalenEvent& e) { ++(e.Cancel ? cancelled : accepted); }
};

// What a slot of a general-purpose signal library does to give its host the same event:
// its own copy of Delivery, a fresh Cancel, and the answer counted.
void Slot(Tally& tally, std::int32_t handle, std::int32_t msg, std::int32_t p1, std::int32_t p2,
          std::string_view delivery, std::string& collect) {
  CorvalenEvent e{handle, msg, p1, p2, std::string(delivery), collect};
  Host(e);
  tally.Count(e);
}

// The same slot refilling one event that every slot shares, in place, which is exactly the
// hub's work per receiver: the four numbers, the copy of Delivery into the room it has, a
// fresh Cancel, the call, the answer counted.
void ReusingSlot(Tally& tally, CorvalenEvent& e, std::int32_t handle, std::int32_t msg,
                 std::int32_t p1, std::int32_t p2, std::string_view delivery) {
  e.Handle = handle;
  e.Msg = msg;
  e.Param1 = p1;
  e.Pram2 = p2;
  e.Delivery.assign(delivery);
  e.Cancel = false;
  Host(e);
  tally.Count(e);
}

// A reused text room that starts on a cache line within one page, as the hub's own rooms do:
// where the allocator happens to place a buffer that is refilled for every receiver (one that
// straddles a page costs twice as much to fill) must not decide a comparison.
std::string AlignedRoom() {
  std::array<std::string, 16> tried;
  for (std::string& room : tried) {
    room.reserve(256);
    const auto at = reinterpret_cast<std::uintptr_t>(room.data());
    if (at % 64 == 0 && at % 4096 + room.capacity() < 4096) return std::move(room);
  }
  return std::move(tried.back());
}

// Seconds per control reached (shown with an SI prefix, e.g. "4.2n").
void PerControl(benchmark::State& state, std::int64_t controls) {
  state.counters["per_control"] = benchmark::Counter(
      static_cast<double>(controls),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Counts the heap allocations of a timed loop: construct before it, Report after it.
class AllocationCount {
 public:
  AllocationCount() : m_start(bench::Allocations()) {}
  void Report(benchmark::State& state, std::int64_t controls) const {
    const double made = static_cast<double>(bench::Allocations() - m_start);
    state.counters["allocs_per_control"] =
        made / (static_cast<double>(state.iterations()) * static_cast<double>(controls));
  }

 private:
  std::size_t m_start;
};

// One broadcast of each benchmark below, kept out of line so that an instruction count
// (callgrind --toggle-collect='*Round*') takes exactly one broadcast as each host makes it.
[[gnu::noinline]] bool TypedRound(SyncControl& sender, std::string& collect) {
  return sender.SyncEvent(1, 2, 3, 4, kPayload, collect);
}

void BM_SyncEvent(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::unique_ptr<SyncControl>> controls;
  for (std::int64_t i = 0; i < n; ++i) controls.push_back(std::make_unique<SyncControl>(Host));
  std::string collect;
  TypedRound(*controls[0], collect);  // as for every path: rooms made once, not counted
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(TypedRound(*controls[0], collect));
  allocations.Report(state, n);
  PerControl(state, n);
}

// The same broadcast as a host that knows only the published names makes it, written against
// the public API alone: controls created by program identifier, SyncEvent called by member id
// with an argument array the host keeps and refills for every call (operator= for the numbers,
// AssignText for the texts), the event received through a sink that reads its numbers with
// AsInteger and its copy of the payload with AsString.
enum EventArg { kHandle, kMsg, kParam1, kPram2, kDelivery, kCollect, kCancel };

// The published benchmark's sink: it reads its copy of the payload and two of the numbers. A
// lambda, so that an EventSink::Handler holding it calls its body directly.
const auto kArgumentSink = [](std::int32_t, std::span<corvalen::Variant> args) {
  const std::string& delivery = args[kDelivery].AsString();
  benchmark::DoNotOptimize(delivery.data());
  g_sink += delivery.size() +
            static_cast<std::size_t>(args[kHandle].AsInteger() + args[kMsg].AsInteger());
};

// The public-API host's refill of its kept arguments before every call.
[[gnu::always_inline]] inline void RefillArguments(std::array<corvalen::Variant, 6>& args) {
  args[kHandle] = 1;
  args[kMsg] = 2;
  args[kParam1] = 3;
  args[kPram2] = 4;
  args[kDelivery].AssignText(kPayload);
  args[kCollect].AssignText({});
}

[[gnu::noinline]] bool PublishedRound(corvalen::Dispatch& sender,
                                      std::array<corvalen::Variant, 6>& args) {
  RefillArguments(args);
  return sender.Invoke(corvalen::Catalogue::kSyncEventId, corvalen::InvokeKind::Method, args)
      .AsBool();
}

void BM_PublishedSyncEvent(benchmark::State& state) {
  const auto n = state.range(0);
  const corvalen::InterfaceInfo& events = *corvalen::Catalogue::FindInterface("__SyncControl");
  std::vector<std::unique_ptr<corvalen::Dispatch>> controls;
  for (std::int64_t i = 0; i < n; ++i) {
    controls.push_back(corvalen::Catalogue::CreateObject("Corvalen.SyncControl"));
    controls.back()->Advise(std::make_shared<corvalen::EventSink>(events, kArgumentSink));
  }
  std::array<corvalen::Variant, 6> args{0, 0, 0, 0, AlignedRoom(), ""};
  PublishedRound(*controls[0], args);
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(PublishedRound(*controls[0], args));
  allocations.Report(state, n);
  // No sink answers, and a call leaves its by-value arguments alone.
  if (!args[kCollect].AsString().empty() || args[kDelivery].AsString() != kPayload) {
    state.SkipWithError("an argument changed");
  }
  PerControl(state, n);
}

// The program's own path: every host a quillby::toolkit::SyncHost (as every screen has), its
// handler given the event as CorvalenEvent, the broadcast made by SyncHost::SyncEvent with the
// sender's payload text, as a screen makes it (the typed call of the dual interface).
[[gnu::noinline]] bool ProgramRound(quillby::toolkit::SyncHost& sender, std::string& collect) {
  return sender.SyncEvent(1, 2, 3, 4, kPayload, collect);
}

void BM_ProgramSyncEvent(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::unique_ptr<quillby::toolkit::SyncHost>> hosts;
  for (std::int64_t i = 0; i < n; ++i) {
    hosts.push_back(std::make_unique<quillby::toolkit::SyncHost>(Host));
    hosts.back()->Attach();
  }
  std::string collect;
  ProgramRound(*hosts[0], collect);
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(ProgramRound(*hosts[0], collect));
  allocations.Report(state, n);
  if (!collect.empty()) state.SkipWithError("Collect changed");
  PerControl(state, n);
}

// The practical limit: a vector of std::function, each host given a fresh copy.
void BM_PlainLoop(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::function<void(CorvalenEvent&)>> listeners(n, Host);
  std::string collect;
  const AllocationCount allocations;
  for (auto _ : state) {
    Tally tally;
    const std::string payload(kPayload);  // the sender's copy, as the hub takes one
    for (auto& listener : listeners) {
      CorvalenEvent e{1, 2, 3, 4, std::string(payload), collect};
      listener(e);
      tally.Count(e);
    }
    benchmark::DoNotOptimize(tally);
  }
  allocations.Report(state, n);
  PerControl(state, n);
}

// The same loop refilling one reused buffer instead of allocating each host's copy.
void BM_PlainLoopReusedBuffer(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::function<void(CorvalenEvent&)>> listeners(n, Host);
  std::string collect;
  std::string buffer = AlignedRoom();
  std::string payload = AlignedRoom();
  const AllocationCount allocations;
  for (auto _ : state) {
    Tally tally;
    payload.assign(kPayload);
    CorvalenEvent e{1, 2, 3, 4, std::move(buffer), collect};
    for (auto& listener : listeners) {
      e.Delivery.assign(payload);
      e.Cancel = false;
      listener(e);
      tally.Count(e);
    }
    buffer = std::move(e.Delivery);
    benchmark::DoNotOptimize(tally);
  }
  allocations.Report(state, n);
  PerControl(state, n);
}

// The published contract's own work with nothing between host and sinks: the host's argument
// array refilled as the published benchmark's host refills it, then for every sink the event's
// seven arguments refilled in one frame, the sink called as an EventSink's handler, its
// answer taken back and its Cancel counted. Any path through the published names does at
// least this.
[[gnu::noinline]] bool ArgumentLoopRound(const std::vector<corvalen::EventSink::Handler>& sinks,
                                         std::array<corvalen::Variant, 6>& args,
                                         std::array<corvalen::Variant, 7>& frame,
                                         std::string& collect) {
  RefillArguments(args);
  Tally tally;
  for (const auto& sink : sinks) {
    frame[kHandle] = 1;
    frame[kMsg] = 2;
    frame[kParam1] = 3;
    frame[kPram2] = 4;
    frame[kDelivery].AssignText(args[kDelivery].AsString());
    frame[kCollect].AssignText(collect);
    frame[kCancel] = false;
    sink(0, frame);
    const std::string& answer = frame[kCollect].AsString();
    if ((answer.size() | collect.size()) != 0) collect = answer;
    ++(frame[kCancel].AsBool() ? tally.cancelled : tally.accepted);
  }
  return tally.cancelled == 0 && tally.accepted == static_cast<std::int32_t>(sinks.size());
}

void BM_ArgumentLoop(benchmark::State& state) {
  const auto n = state.range(0);
  const std::vector<corvalen::EventSink::Handler> sinks(n, kArgumentSink);
  std::array<corvalen::Variant, 6> args{0, 0, 0, 0, AlignedRoom(), ""};
  std::array<corvalen::Variant, 7> frame{0, 0, 0, 0, AlignedRoom(), "", false};
  std::string collect;
  ArgumentLoopRound(sinks, args, frame, collect);
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(ArgumentLoopRound(sinks, args, frame, collect));
  allocations.Report(state, n);
  PerControl(state, n);
}

// Copy: every slot copies the payload into a fresh string; Reuse: every slot refills one
// shared buffer.
enum class Copy { Fresh, Reuse };

template <Copy copy>
void BM_QtSignal(benchmark::State& state) {
  const auto n = state.range(0);
  QtEmitter emitter;
  Tally tally;
  std::string collect;
  CorvalenEvent shared{0, 0, 0, 0, AlignedRoom(), collect};
  for (std::int64_t i = 0; i < n; ++i) {
    QObject::connect(&emitter, &QtEmitter::corvalen,
                     [&tally, &shared](std::int32_t h, std::int32_t m, std::int32_t p1,
                                       std::int32_t p2, std::string_view d, std::string& c) {
                       if constexpr (copy == Copy::Fresh) {
                         Slot(tally, h, m, p1, p2, d, c);
                       } else {
                         ReusingSlot(tally, shared, h, m, p1, p2, d);
                       }
                     });
  }
  const AllocationCount allocations;
  for (auto _ : state) {
    tally = {};
    emit emitter.corvalen(1, 2, 3, 4, kPayload, collect);
    benchmark::DoNotOptimize(tally);
  }
  allocations.Report(state, n);
  PerControl(state, n);
}

template <Copy copy>
void BM_Signals2(benchmark::State& state) {
  const auto n = state.range(0);
  boost::signals2::signal<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::string_view, std::string&)>
      signal;
  Tally tally;
  std::string collect;
  CorvalenEvent shared{0, 0, 0, 0, AlignedRoom(), collect};
  for (std::int64_t i = 0; i < n; ++i) {
    signal.connect([&tally, &shared](std::int32_t h, std::int32_t m, std::int32_t p1,
                                     std::int32_t p2, std::string_view d, std::string& c) {
      if constexpr (copy == Copy::Fresh) {
        Slot(tally, h, m, p1, p2, d, c);
      } else {
        ReusingSlot(tally, shared, h, m, p1, p2, d);
      }
    });
  }
  const AllocationCount allocations;
  for (auto _ : state) {
    tally = {};
    signal(1, 2, 3, 4, kPayload, collect);
    benchmark::DoNotOptimize(tally);
  }
  allocations.Report(state, n);
  PerControl(state, n);
}

enum class Order { Creation, Reverse };

// Creates n controls and destroys them in the given order, timing each half on its own;
// returns the seconds spent creating and destroying.
struct Spent {
  double create = 0;
  double destroy = 0;
};

Spent CreateAndDestroy(std::vector<std::optional<SyncControl>>& cells, Order order) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (auto& cell : cells) cell.emplace(Host);
  const auto t1 = Clock::now();
  if (order == Order::Creation) {
    for (auto& cell : cells) cell.reset();
  } else {
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) it->reset();
  }
  const auto t2 = Clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(),
          std::chrono::duration<double>(t2 - t1).count()};
}

void Report(benchmark::State& state, const Spent& total, std::int64_t n) {
  const double ops = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["create_ns"] = total.create * 1e9 / ops;
  state.counters["destroy_ns"] = total.destroy * 1e9 / ops;
}

// Create and destroy timed together by the benchmark itself, so no clock read is counted.
template <Order order>
void BM_CreateThenDestroy(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::optional<SyncControl>> cells(n);
  for (auto _ : state) {
    for (auto& cell : cells) cell.emplace(Host);
    if (order == Order::Creation) {
      for (auto& cell : cells) cell.reset();
    } else {
      for (auto it = cells.rbegin(); it != cells.rend(); ++it) it->reset();
    }
  }
  PerControl(state, n);
}

// Create and destroy timed apart (two clock reads per half: at least 10 controls per half).
template <Order order>
void BM_CreateDestroy(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::optional<SyncControl>> cells(n);
  Spent total;
  for (auto _ : state) {
    const Spent spent = CreateAndDestroy(cells, order);
    total.create += spent.create;
    total.destroy += spent.destroy;
    state.SetIterationTime(spent.create + spent.destroy);
  }
  Report(state, total, n);
}

// The same, done by a host's handler while its broadcast runs.
template <Order order>
void BM_CreateDestroyDuringBroadcast(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::optional<SyncControl>> cells(n);
  Spent total;
  Spent spent;
  SyncControl sender([&](CorvalenEvent&) { spent = CreateAndDestroy(cells, order); });
  std::string collect;
  for (auto _ : state) {
    sender.SyncEvent(1, 2, 3, 4, kPayload, collect);
    total.create += spent.create;
    total.destroy += spent.destroy;
    state.SetIterationTime(spent.create + spent.destroy);
  }
  Report(state, total, n);
}

// With --benchmark_repetitions, the fastest repetition is the one least disturbed by the rest
// of the machine.
double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// ... and the slowest shows how far the others strayed.
double Slowest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

void BroadcastSizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 10, 100, 1000, 10000}) b->Arg(n);
  b->ComputeStatistics("min", Fastest);
  b->ComputeStatistics("max", Slowest);
}

void PairSizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 10, 100, 1000, 10000, 100000}) b->Arg(n);
  b->ComputeStatistics("min", Fastest);
}

void SplitSizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 100, 1000, 10000, 100000}) b->Arg(n);
  b->UseManualTime();
  b->ComputeStatistics("min", Fastest);
}

}  // namespace

BENCHMARK(BM_SyncEvent)->Apply(BroadcastSizes);
BENCHMARK(BM_PublishedSyncEvent)->Apply(BroadcastSizes);
BENCHMARK(BM_ProgramSyncEvent)->Apply(BroadcastSizes);
BENCHMARK(BM_PlainLoop)->Apply(BroadcastSizes);
BENCHMARK(BM_PlainLoopReusedBuffer)->Apply(BroadcastSizes);
BENCHMARK(BM_ArgumentLoop)->Apply(BroadcastSizes);
BENCHMARK(BM_QtSignal<Copy::Fresh>)->Apply(BroadcastSizes);
BENCHMARK(BM_QtSignal<Copy::Reuse>)->Apply(BroadcastSizes);
BENCHMARK(BM_Signals2<Copy::Fresh>)->Apply(BroadcastSizes);
BENCHMARK(BM_Signals2<Copy::Reuse>)->Apply(BroadcastSizes);
BENCHMARK(BM_CreateThenDestroy<Order::Creation>)->Apply(PairSizes);
BENCHMARK(BM_CreateThenDestroy<Order::Reverse>)->Apply(PairSizes);
BENCHMARK(BM_CreateDestroy<Order::Creation>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroy<Order::Reverse>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroyDuringBroadcast<Order::Creation>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroyDuringBroadcast<Order::Reverse>)->Apply(SplitSizes);

BENCHMARK_MAIN();
