// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>
#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace corvalen::xmlprops {

// Storage of 128 KiB and more mapped on its own rather than taken from the heap. glibc maps
// blocks that large itself, until a larger block has been freed: then it raises its
// threshold and takes them from the heap, where a list of the items of a large document,
// made at the end of its parse, was seen to slow the loads that follow several times over.
template <typename T>
struct ApartAllocator {
  using value_type = T;
  static constexpr std::size_t kApart = 128 * 1024;

  ApartAllocator() = default;
  template <typename U>
  ApartAllocator(const ApartAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kApart) return static_cast<T*>(::operator new(bytes));
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kApart) {
      ::operator delete(block);
    } else {
      ::munmap(block, bytes);
    }
  }
  template <typename U>
  bool operator==(const ApartAllocator<U>&) const noexcept {
    return true;
  }
};

// Elements in document order.
using NodeVector = std::vector<xmlNode*, ApartAllocator<xmlNode*>>;

// A snapshot of selected elements: it keeps the nodes and the count it was taken with,
// whatever changes in the document afterwards. Taking one is O(1): snapshots share an
// append-only vector and each remembers its own length. The nodes stay valid as long as
// their document lives, because a document never frees an element before it is freed.
class XmlNodeList {
 public:
  XmlNodeList() = default;
  XmlNodeList(std::shared_ptr<const NodeVector> nodes, std::size_t length)
      : m_nodes(std::move(nodes)), m_length(length) {}

  std::size_t Length() const noexcept { return m_length; }
  // The node at 0-based position i; i < Length().
  xmlNode* Item(std::size_t i) const noexcept { return (*m_nodes)[i]; }

 private:
  std::shared_ptr<const NodeVector> m_nodes;
  std::size_t m_length = 0;
};

}  // namespace corvalen::xmlprops
