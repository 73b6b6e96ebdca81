// Broadcast cost per control against a plain loop of std::function calls, Qt signals and
// Boost.Signals2 doing the same work, and the cost of creating and destroying controls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/hub/QtEmitter.h"
#include "corvalen/sync/SyncControl.h"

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

// Seconds per control reached (shown with an SI prefix, e.g. "4.2n").
void PerControl(benchmark::State& state, std::int64_t controls) {
  state.counters["per_control"] = benchmark::Counter(
      static_cast<double>(controls),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SyncEvent(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::unique_ptr<SyncControl>> controls;
  for (std::int64_t i = 0; i < n; ++i) controls.push_back(std::make_unique<SyncControl>(Host));
  std::string collect;
  for (auto _ : state) {
    const bool verdict = controls[0]->SyncEvent(1, 2, 3, 4, kPayload, collect);
    benchmark::DoNotOptimize(verdict);
  }
  PerControl(state, n);
}

// The practical limit: a vector of std::function, each host given a fresh copy.
void BM_PlainLoop(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::function<void(CorvalenEvent&)>> listeners(n, Host);
  std::string collect;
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
  PerControl(state, n);
}

// The same loop refilling one reused buffer instead of allocating each host's copy.
void BM_PlainLoopReusedBuffer(benchmark::State& state) {
  const auto n = state.range(0);
  std::vector<std::function<void(CorvalenEvent&)>> listeners(n, Host);
  std::string collect;
  std::string buffer;
  std::string payload;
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
  PerControl(state, n);
}

void BM_QtSignal(benchmark::State& state) {
  const auto n = state.range(0);
  QtEmitter emitter;
  Tally tally;
  for (std::int64_t i = 0; i < n; ++i) {
    QObject::connect(
        &emitter, &QtEmitter::corvalen,
        [&tally](std::int32_t h, std::int32_t m, std::int32_t p1, std::int32_t p2,
                 std::string_view d, std::string& c) { Slot(tally, h, m, p1, p2, d, c); });
  }
  std::string collect;
  for (auto _ : state) {
    tally = {};
    emit emitter.corvalen(1, 2, 3, 4, kPayload, collect);
    benchmark::DoNotOptimize(tally);
  }
  PerControl(state, n);
}

void BM_Signals2(benchmark::State& state) {
  const auto n = state.range(0);
  boost::signals2::signal<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::string_view, std::string&)>
      signal;
  Tally tally;
  for (std::int64_t i = 0; i < n; ++i) {
    signal.connect([&tally](std::int32_t h, std::int32_t m, std::int32_t p1, std::int32_t p2,
                            std::string_view d,
                            std::string& c) { Slot(tally, h, m, p1, p2, d, c); });
  }
  std::string collect;
  for (auto _ : state) {
    tally = {};
    signal(1, 2, 3, 4, kPayload, collect);
    benchmark::DoNotOptimize(tally);
  }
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

void BroadcastSizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 10, 100, 1000, 10000}) b->Arg(n);
  b->ComputeStatistics("min", Fastest);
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
BENCHMARK(BM_PlainLoop)->Apply(BroadcastSizes);
BENCHMARK(BM_PlainLoopReusedBuffer)->Apply(BroadcastSizes);
BENCHMARK(BM_QtSignal)->Apply(BroadcastSizes);
BENCHMARK(BM_Signals2)->Apply(BroadcastSizes);
BENCHMARK(BM_CreateThenDestroy<Order::Creation>)->Apply(PairSizes);
BENCHMARK(BM_CreateThenDestroy<Order::Reverse>)->Apply(PairSizes);
BENCHMARK(BM_CreateDestroy<Order::Creation>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroy<Order::Reverse>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroyDuringBroadcast<Order::Creation>)->Apply(SplitSizes);
BENCHMARK(BM_CreateDestroyDuringBroadcast<Order::Reverse>)->Apply(SplitSizes);

BENCHMARK_MAIN();
