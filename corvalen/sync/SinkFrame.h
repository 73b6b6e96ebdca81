// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "corvalen/Variant.h"
#include "corvalen/sync/MessageKinds.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen {

// The hub's contract with the event sinks the library attaches to controls. Private to the
// library.

// The event's arguments in the order a sink receives them.
enum SinkArgument : std::size_t {
  kSinkHandle,
  kSinkMsg,
  kSinkParam1,
  kSinkPram2,
  kSinkDelivery,
  kSinkCollect,
  kSinkCancel,
  kSinkArguments
};
using SinkArguments = std::array<Variant, kSinkArguments>;

// The kind the hub fills each argument with; Collect and Cancel are taken back in these kinds.
inline constexpr std::array<Variant::Kind, kSinkArguments> kSinkKinds{
    Variant::Kind::Integer, Variant::Kind::Integer, Variant::Kind::Integer, Variant::Kind::Integer,
    Variant::Kind::Text,    Variant::Kind::Text,    Variant::Kind::Bool};

// A sink's handler: the event's member id and its arguments, by-reference ones to be assigned
// as answers.
using SinkHandler = std::function<void(std::int32_t memberId, std::span<Variant> args)>;

// MessageKinds as one mask: bit Msg for a Msg of 0 to 31, bit 32 for any other. A receiver
// takes a message when its mask and the message's kind bit meet.
using KindMask = std::uint64_t;
inline constexpr std::uint32_t kOtherKinds = 32;
constexpr KindMask MaskOf(MessageKinds kinds) noexcept {
  return KindMask{kinds.bits} | KindMask{kinds.others} << kOtherKinds;
}
constexpr KindMask KindBitOf(std::int32_t Msg) noexcept {
  return KindMask{1} << (static_cast<std::uint32_t>(Msg) < kOtherKinds
                             ? static_cast<std::uint32_t>(Msg)
                             : kOtherKinds);
}

// A host's event sink as the library attaches it to a control, with the member id of the
// event it receives.
//
// The hub calls a sink that takes an argument list on a frame of its own, one per nesting
// depth, refilled for each sink: the arguments in the order and kinds above, handed to
// Handler(), Collect being the frame's own text. Once Handler() has returned, Settle brings an
// argument Collect and Cancel back to their kinds, and the hub takes the answer: Collect
// becomes the caller's text and Cancel is counted. The frame is the sink's own for the call,
// so it may assign anything in it. A receiver with an EventHandler() is given instead the
// CorvalenEvent the hub gives the controls' handlers, whose Collect is the caller's text. A
// sink that raises answers nothing, whichever it was given: the caller's Collect is left (or
// put back) as the sinks before it left it, no tally counts it, and the exception ends the
// broadcast and reaches the caller of SyncEvent. The hub keeps the receiver alive while its
// handler runs. A message of a kind the receiver does not take (Kinds()) reaches no handler:
// the hub counts it answered without cancel and leaves Collect as it was, which is what a
// handler that returns at once gives.
class DirectReceiver {
 public:
  virtual ~DirectReceiver() = default;
  DirectReceiver(const DirectReceiver&) = delete;
  DirectReceiver& operator=(const DirectReceiver&) = delete;

  // The handler the hub calls; it lives as long as the receiver.
  virtual const SinkHandler& Handler() const noexcept = 0;
  // For a sink that takes the event as a CorvalenEvent: its handler, called in place of
  // Handler() and living as long as the receiver. Null for the others.
  virtual const SyncControl::Handler* EventHandler() const noexcept { return nullptr; }
  // The kinds of message the handler is called for; asked once, when the hub subscribes it.
  virtual MessageKinds Kinds() const noexcept { return {}; }
  // Brings a Collect the handler left in another kind back to text, and a Cancel back to a
  // Boolean. Raises the conversion's error, which then ends the broadcast as a raising sink
  // does.
  virtual void Settle(SinkArguments& args) const = 0;

 protected:
  DirectReceiver() = default;
};

}  // namespace corvalen
