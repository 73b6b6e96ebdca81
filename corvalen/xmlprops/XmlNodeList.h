// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace corvalen::xmlprops {

// A snapshot of selected elements: it keeps the nodes and the count it was taken with,
// whatever changes in the document afterwards. Taking one is O(1): snapshots share an
// append-only vector and each remembers its own length. The nodes stay valid as long as
// their document lives, because a document never frees an element before it is freed.
class XmlNodeList {
 public:
  XmlNodeList() = default;
  XmlNodeList(std::shared_ptr<const std::vector<xmlNode*>> nodes, std::size_t length)
      : m_nodes(std::move(nodes)), m_length(length) {}

  std::size_t Length() const noexcept { return m_length; }
  // The node at 0-based position i; i < Length().
  xmlNode* Item(std::size_t i) const noexcept { return (*m_nodes)[i]; }

 private:
  std::shared_ptr<const std::vector<xmlNode*>> m_nodes;
  std::size_t m_length = 0;
};

}  // namespace corvalen::xmlprops
