// SPDX-License-Identifier: MIT
#include "quillby/source/RecordsetSubscription.h"

#include <algorithm>
#include <utility>

#include "quillby/source/RecordsetListenerList.h"

namespace quillby {

// Ties one listener entry to the list it is registered in, owning the entry jointly but holding
// the list only weakly, so a handle can outlive its record set. A move leaves the source with no
// entry, which makes its later reset() a no-op; destruction and move assignment both unregister
// through reset().
RecordsetSubscription::RecordsetSubscription(std::weak_ptr<RecordsetListenerList> list,
                                             std::shared_ptr<RecordsetListenerEntry> entry)
    : m_list(std::move(list)), m_entry(std::move(entry)) {}

RecordsetSubscription::RecordsetSubscription(RecordsetSubscription&& other) noexcept
    : m_list(std::move(other.m_list)), m_entry(std::move(other.m_entry)) {}

RecordsetSubscription& RecordsetSubscription::operator=(RecordsetSubscription&& other) noexcept {
  if (this != &other) {
    reset();
    m_list = std::move(other.m_list);
    m_entry = std::move(other.m_entry);
  }
  return *this;
}

RecordsetSubscription::~RecordsetSubscription() { reset(); }

void RecordsetSubscription::reset() noexcept {
  if (!m_entry) return;
  // A delivery in progress walks its own copy of the entries, so erasing from the list would not
  // stop it; this flag does.
  m_entry->active = false;
  if (const auto list = m_list.lock()) {
    auto& entries = list->entries;
    entries.erase(std::remove(entries.begin(), entries.end(), m_entry), entries.end());
  }
  m_entry.reset();
  m_list.reset();
}

bool RecordsetSubscription::active() const noexcept {
  const auto list = m_list.lock();
  return m_entry && m_entry->active && list && !list->dead;
}

}  // namespace quillby
