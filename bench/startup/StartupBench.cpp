// SPDX-License-Identifier: MIT
// Start-up time of Quillby's list screen against a bare Qt window. Each sample starts a
// child program and times it from the spawn until the child reports that its first window
// was exposed and painted; the child then closes and exits. Each child links only what it
// needs: Qt alone for the reference windows, the program's libraries for the list screen.
// Medians of several runs, and their ratios, are printed after the benchmark table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/startup/StartupPipe.h"

extern char** environ;

namespace {

constexpr const char* kBare = "startup_child_bare";
constexpr const char* kText = "startup_child_text";
constexpr const char* kList = "startup_child_list";

std::string g_dir;  // where the children are

std::map<std::string, std::vector<double>> g_samples;

// Seconds from spawning the child until it reported its window shown.
double TimeChild(const char* mode) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();  // only the duplicate reaches the child
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], startup::kReportFd);
  const std::string program = g_dir + "/" + mode;
  char* args[] = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    std::exit(1);
  }
  close(fds[1]);
  char byte = 0;
  const ssize_t got = read(fds[0], &byte, 1);
  const auto shown = std::chrono::steady_clock::now();
  close(fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "child %s failed (status %d)\n", mode, status);
    std::exit(1);
  }
  return std::chrono::duration<double>(shown - start).count();
}

// One round starts each of the three once, in a rotating order, so that a burst of load on
// the machine falls on all three alike. The round's time is the list screen's.
void BM_StartupRounds(benchmark::State& state) {
  const char* modes[] = {kBare, kText, kList};
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      const char* mode = modes[(round + i) % 3];
      const double seconds = TimeChild(mode);
      g_samples[mode].push_back(seconds);
      if (mode == kList) state.SetIterationTime(seconds);
    }
    ++round;
  }
  const auto average = benchmark::Counter::kAvgIterations;
  for (const char* mode : modes) {
    double sum = 0;
    for (double seconds : g_samples[mode]) sum += seconds;
    state.counters[std::string(mode).substr(sizeof "startup_child_" - 1) + "_ms"] =
        benchmark::Counter(sum * 1e3, average);
  }
}

BENCHMARK(BM_StartupRounds)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the children draw offscreen; both kinds alike.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return 1;
  g_dir.assign(path, static_cast<std::size_t>(length));
  g_dir.erase(g_dir.rfind('/'));

  // One untimed start of each, so that both find the libraries in the page cache.
  for (const char* mode : {kBare, kText, kList}) TimeChild(mode);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto& bare = g_samples[kBare];
  const auto& text = g_samples[kText];
  const auto& list = g_samples[kList];
  if (bare.empty() || text.empty() || list.empty()) return 0;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform) platform = std::getenv("DISPLAY") ? "xcb" : "wayland";
  const double bareMs = Median(bare) * 1e3;
  const double textMs = Median(text) * 1e3;
  const double listMs = Median(list) * 1e3;
  std::printf("\nStart-up to the first window shown (platform %s, %zu runs each, medians):\n\n",
              platform, bare.size());
  std::printf("| Program | Median (ms) | vs bare window |\n|---|---|---|\n");
  std::printf("| bare Qt window | %.1f | 1.00x |\n", bareMs);
  std::printf("| Qt window with one line of Japanese text | %.1f | %.2fx |\n", textMs,
              textMs / bareMs);
  std::printf("| Quillby list screen | %.1f | %.2fx (goal <= 1.3x) |\n", listMs, listMs / bareMs);
  std::printf("\nList screen vs the window with text: %.2fx\n", listMs / textMs);
  return 0;
}
