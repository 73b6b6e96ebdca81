// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "corvalen/sync/SyncControl.h"
#include "quillby/protocol/CardPayload.h"
#include "quillby/toolkit/SyncHost.h"

namespace quillby {

// What a route reads of a message before its handler runs.
enum class Reads { Nothing, Card };

// One row of a screen's reaction to the protocol: a message of kind `msg` whose Param1 passes
// `param1` (null: any) goes to `handler`, with the card the payload reads as when the row
// reads it (null otherwise). A row that reads the card ignores a payload that cannot be read.
template <class Form>
struct Route {
  std::int32_t msg;
  bool (*param1)(const Form& form, std::int32_t Param1);
  Reads reads;
  void (Form::*handler)(corvalen::CorvalenEvent& event, const Card* card);
};

// The kinds of message some row of `routes` takes.
template <class Form>
constexpr toolkit::MessageKinds RoutedMessages(std::span<const Route<Form>> routes) {
  toolkit::MessageKinds routed{0, false};
  for (const Route<Form>& route : routes) {
    if (route.msg >= 0 && route.msg < 32) {
      routed.bits |= std::uint32_t{1} << route.msg;
    } else {
      routed.others = true;
    }
  }
  return routed;
}

// A screen's whole reaction to the protocol. A message no row matches is ignored, and so is,
// on a screen that skips its own messages, one that carries the screen's own window handle.
template <class Form>
struct RouteTable {
  bool skipsOwnMessages;
  std::span<const Route<Form>> routes;
  // Made from the rows: most deliveries are of a message the screen takes in no row.
  toolkit::MessageKinds routed = RoutedMessages(routes);
};

// Param1 tests for the rows.
template <class Form, std::int32_t value>
bool Param1Is(const Form& /*form*/, std::int32_t Param1) {
  return Param1 == value;
}

// FindRoute's search of the rows, out of line so that the common answer, no row, is a few
// instructions.
template <class Form>
[[gnu::noinline]] const Route<Form>* MatchRoute(const Form& form, const RouteTable<Form>& table,
                                                std::int32_t Handle, std::int32_t Msg,
                                                std::int32_t Param1) {
  for (const Route<Form>& route : table.routes) {
    if (route.msg == Msg && (route.param1 == nullptr || route.param1(form, Param1))) {
      if (table.skipsOwnMessages && Handle == form.hWnd()) return nullptr;
      return &route;
    }
  }
  return nullptr;
}

// The row that takes a message, or null when the screen ignores it; reads nothing.
template <class Form>
const Route<Form>* FindRoute(const Form& form, const RouteTable<Form>& table, std::int32_t Handle,
                             std::int32_t Msg, std::int32_t Param1) {
  // The table first: most deliveries match no row, and then the screen's own handle, which
  // lies elsewhere in memory than the table, is not read at all.
  if (!table.routed.Has(Msg)) return nullptr;
  return MatchRoute(form, table, Handle, Msg, Param1);
}

// Hands a received message to the row that takes it, if any.
template <class Form>
void Deliver(Form& form, const RouteTable<Form>& table, corvalen::CorvalenEvent& event) {
  const Route<Form>* route = FindRoute(form, table, event.Handle, event.Msg, event.Param1);
  if (route == nullptr) return;
  if (route->reads == Reads::Nothing) {
    (form.*route->handler)(event, nullptr);
    return;
  }
  // Shared, not copied: every screen of one broadcast reads the same card.
  if (const std::shared_ptr<const Card> card = TryReadSharedCardPayload(event.Delivery)) {
    (form.*route->handler)(event, card.get());
  }
}

}  // namespace quillby
