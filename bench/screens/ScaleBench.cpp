// SPDX-License-Identifier: MIT
// The list screen's three everyday actions with n detail screens open: closing it (which
// closes every screen), an arrow press, and opening one more detail screen. Each should cost
// little more per open screen than one broadcast reaching it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "quillby/protocol/CardPayload.h"
#include "quillby/screens/Form1.h"
#include "quillby/screens/Form3.h"
#include "quillby/screens/Forms.h"
#include "quillby/toolkit/Toolkit.h"

namespace {

using namespace quillby;
using Clock = std::chrono::steady_clock;

void Settle();

// Detail screens of cards the list does not hold (ids from 1000), opened the way the list
// screen opens one; the list's own cards have no detail screen. The event loop then runs, as
// it does between a user's actions.
void OpenDetails(int n) {
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(1000 + i);
    Form1& detail = toolkit::New<Form1>();
    detail.gstrXML =
        CardPayload(Card{id, "山田 太郎", "東京都千代田区1-1", "03-1234-5678", "03-1234-5679"});
    detail.Show();
  }
  Settle();
}

// Lets the toolkit drop the screens that have closed.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void Open(benchmark::State& state, int n) {
  state.counters["open_screens"] = static_cast<double>(n + 1);
}

// Out of line, so that callgrind can count one close-all alone
// (--toggle-collect='*CloseTheList*').
[[gnu::noinline]] void CloseTheList(Form3& list) { list.Unload(); }

void BM_CloseAll(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Form3& list = toolkit::New<Form3>();
    list.Show();
    OpenDetails(n);
    const auto t0 = Clock::now();
    CloseTheList(list);
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    if (toolkit::OpenScreens() != 0) state.SkipWithError("a screen stayed open");
    Settle();
  }
  Open(state, n);
}

void BM_ArrowPress(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Form3& list = toolkit::New<Form3>();
  list.Show();
  OpenDetails(n);
  std::int16_t index = 1;
  for (auto _ : state) {
    list.Command1_Click(index);  // ">>" then "<<" ... between the first two cards
    index = index == 1 ? 0 : 1;
  }
  Open(state, n);
  list.Unload();
  Settle();
}

void BM_OpenOneMoreDetail(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Form3& list = toolkit::New<Form3>();
  list.Show();
  OpenDetails(n);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    list.Command2_Click();  // the current card has no detail screen: a new one opens
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    const std::vector<Form1*> details = OpenForms<Form1>();
    if (details.size() != static_cast<std::size_t>(n) + 1) {
      state.SkipWithError("no detail screen opened");
      break;
    }
    details.back()->Unload();
    Settle();
  }
  Open(state, n);
  list.Unload();
  Settle();
}

// With --benchmark_repetitions: the spread of the repetitions, beside their median.
double Fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}
double Slowest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

void OpenSizes(benchmark::internal::Benchmark* b) {
  for (int n : {25, 50, 100, 200, 400, 800, 1600}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", Fastest);
  b->ComputeStatistics("max", Slowest);
}

}  // namespace

BENCHMARK(BM_CloseAll)->Apply(OpenSizes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ArrowPress)->Apply(OpenSizes);
BENCHMARK(BM_OpenOneMoreDetail)->Apply(OpenSizes)->UseManualTime();
