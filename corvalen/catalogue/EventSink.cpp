// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/EventSink.h"

#include <utility>

namespace corvalen {

EventSink::EventSink(const InterfaceInfo& events, Handler handler)
    : m_events(events), m_handler(std::move(handler)) {}

EventSink::~EventSink() = default;

const InterfaceInfo& EventSink::Interface() const { return m_events; }

Variant EventSink::InvokeMember(const MemberInfo& member, std::span<Variant> args) {
  // Calling an empty std::function would throw std::bad_function_call, hence the test.
  if (m_handler) m_handler(member.memberId, args);
  // The result is always empty: answers travel back through `args`, whose by-reference values
  // InvokeConverted hands to the caller.
  return {};
}

}  // namespace corvalen
