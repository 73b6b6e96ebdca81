// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace bench {

// Heap allocations the program has made so far: every operator new of a benchmark linked with
// bench_counted_allocations goes through the counter. The benchmarks run on one thread.
std::size_t Allocations() noexcept;

}  // namespace bench
