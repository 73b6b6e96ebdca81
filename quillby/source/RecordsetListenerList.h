// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "quillby/source/RecordsetSubscription.h"

namespace quillby {

struct RecordsetShared;

// One registered listener; `active` turns false the moment it is unsubscribed.
struct RecordsetListenerEntry {
  RecordsetListener listener;
  bool active = true;
};

// The consumers of one record set. It outlives its record set while a delivery or a
// subscription still refers to it; `dead` then silences it.
struct RecordsetListenerList {
  std::vector<std::shared_ptr<RecordsetListenerEntry>> entries;
  const RecordsetShared* openOn = nullptr;  // the rows its record set is open on
  bool dead = false;
};

// Delivers to the consumers of one record set, over a snapshot so that callbacks may
// subscribe and unsubscribe.
template <typename Call>
void DeliverTo(const std::shared_ptr<RecordsetListenerList>& list, const RecordsetShared* rows,
               Call&& call) {
  if (!list || list->entries.empty()) return;
  const auto snapshot = list->entries;
  for (const auto& entry : snapshot) {
    if (list->dead || (rows && list->openOn != rows)) return;
    if (entry->active) call(entry->listener);
  }
}

// Delivers to the consumers of every record set open on the shared rows `rows`, whose
// lists are `cursors`.
template <typename Call>
void DeliverToAll(const std::vector<std::weak_ptr<RecordsetListenerList>>& cursors,
                  const RecordsetShared* rows, Call&& call) {
  const bool anyone = std::any_of(cursors.begin(), cursors.end(), [](auto& weak) {
    const auto list = weak.lock();
    return list && !list->entries.empty();
  });
  if (!anyone) return;
  std::vector<std::shared_ptr<RecordsetListenerList>> lists;
  lists.reserve(cursors.size());
  for (const auto& weak : cursors) {
    if (auto list = weak.lock()) lists.push_back(std::move(list));
  }
  for (const auto& list : lists) DeliverTo(list, rows, call);
}

}  // namespace quillby
