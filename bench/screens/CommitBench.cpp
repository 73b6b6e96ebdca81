// SPDX-License-Identifier: MIT
// The cost of one "同期" (ask and commit) as the number of open screens grows: n update
// screens of the edited card and n of another card, with both cards' detail screens and
// the list screen open. The commit reaches every screen of the card, so the time per
// commit should grow linearly with n.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <vector>

#include "quillby/screens/Form1.h"
#include "quillby/screens/Form2.h"
#include "quillby/screens/Form3.h"
#include "quillby/screens/Forms.h"
#include "quillby/toolkit/Toolkit.h"

namespace {

using namespace quillby;

void BM_CommitWithOpenUpdateScreens(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Form3& list = toolkit::New<Form3>();
  list.Show();
  list.Command2_Click();  // detail screen of card 0
  list.Command1_Click(1);
  list.Command2_Click();   // detail screen of card 1
  list.Command1_Click(0);  // back to card 0, whose row the commits change
  const std::vector<Form1*> details = OpenForms<Form1>();
  for (Form1* detail : details) {
    for (int i = 0; i < n; ++i) detail->Command2_Click();
  }
  Form2& sender = *OpenForms<Form2>().front();  // card 0
  int round = 0;
  for (auto _ : state) {
    sender.Text1.Text(std::to_string(++round));  // a new value every time; ticks the box
    sender.Command1_Click();
  }
  if (sender.Check1.Value() != toolkit::CheckState::Unchecked ||
      list.Text1.Text() != std::to_string(round)) {
    state.SkipWithError("the commit did not go through");
  }
  state.counters["screens"] = static_cast<double>(toolkit::OpenScreens());
  state.counters["per_update_screen"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2 * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(n);
  list.Unload();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

BENCHMARK(BM_CommitWithOpenUpdateScreens)
    ->Arg(12)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  toolkit::Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
