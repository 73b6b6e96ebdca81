// SPDX-License-Identifier: MIT
#include "bench/support/CountedAllocations.h"

#include <cstdlib>
#include <new>

namespace {
// Replaces global operator new and delete with counted malloc and plain free; frees leave the
// count alone, so it is a running total, not the number of live blocks.
std::size_t g_allocations = 0;

void* Allocate(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would pass for exhaustion here, so a size of 0 asks for 1
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

std::size_t bench::Allocations() noexcept { return g_allocations; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Does not go through Allocate, whose bad_alloc would end the program at this noexcept; failure
// returns null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
