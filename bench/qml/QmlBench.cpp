// SPDX-License-Identifier: MIT
// Broadcast cost per receiving control of the QML face: a plain control sends to N QML
// controls whose handlers read the payload and append to the shared answer, against N widget
// controls whose slots do the same. Every 64 broadcasts Qt frees what the deliveries left for
// the event loop, as a program does between user actions; the counters give the heap
// allocations per control reached.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CountedAllocations.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/SyncControlWidget.h"

namespace {

const std::string kPayload =
    "<id>1</id><strName>山田 太郎</strName><strAddr>東京都千代田区1-1</strAddr>"
    "<strTel>03-1234-5678</strTel><strFax>03-1234-5679</strFax>";

constexpr char kReceiver[] = R"(
import Corvalen
SyncControl {
    onCorvalen: (event) => { if (event.delivery.length > 0) event.collect += "."; }
}
)";

// Sends kPayload from a plain control and counts what each iteration costs per receiver.
template <typename Setup>
void Broadcast(benchmark::State& state, Setup&& setup) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto receivers = setup(n);
  corvalen::SyncControl sender;
  std::string collect;
  // What creating the receivers posted (widget polish requests, say) is handled first, so the
  // loop below meets only what the broadcasts leave.
  QCoreApplication::processEvents();
  const std::size_t allocationsBefore = bench::Allocations();
  std::size_t round = 0;
  for (auto _ : state) {
    collect.clear();
    benchmark::DoNotOptimize(sender.SyncEvent(1, 2, 0, 0, kPayload, collect));
    if (++round % 64 == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  if (collect.size() != n) state.SkipWithError("not every receiver answered");
  const double reached = static_cast<double>(state.iterations()) * static_cast<double>(n);
  state.counters["per_control"] =
      benchmark::Counter(reached, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_control"] =
      static_cast<double>(bench::Allocations() - allocationsBefore) / reached;
}

void BM_QmlReceivers(benchmark::State& state) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(CORVALEN_QML_IMPORT_DIR));
  QQmlComponent component(&engine);
  component.setData(kReceiver, QUrl(QStringLiteral("file:///bench/Receiver.qml")));
  Broadcast(state, [&](std::size_t n) {
    std::vector<std::unique_ptr<QObject>> receivers;
    for (std::size_t i = 0; i < n; ++i) receivers.emplace_back(component.create());
    if (!receivers.front()) state.SkipWithError(qPrintable(component.errorString()));
    return receivers;
  });
}
BENCHMARK(BM_QmlReceivers)->Arg(1)->Arg(10)->Arg(100);

void BM_WidgetReceivers(benchmark::State& state) {
  Broadcast(state, [](std::size_t n) {
    std::vector<std::unique_ptr<corvalen::SyncControlWidget>> receivers;
    for (std::size_t i = 0; i < n; ++i) {
      auto& control = receivers.emplace_back(std::make_unique<corvalen::SyncControlWidget>());
      QObject::connect(control.get(), &corvalen::SyncControlWidget::Corvalen, control.get(),
                       [](corvalen::CorvalenEvent& event) {
                         if (!event.Delivery.empty()) event.Collect += ".";
                       });
    }
    return receivers;
  });
}
BENCHMARK(BM_WidgetReceivers)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
