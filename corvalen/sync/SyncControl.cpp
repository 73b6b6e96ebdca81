// SPDX-License-Identifier: MIT
#include "corvalen/sync/SyncControl.h"

#include <memory>
#include <utility>

#include "corvalen/sync/clsRaiser.h"
#include "corvalen/sync/modRaiser.h"

namespace corvalen {

namespace {
// Matches the initial m_width and m_height in the header; change them together, or a control's
// size would differ before and after its first Resize.
constexpr std::int32_t kExtentTwips = 480;
}  // namespace

SyncControl::SyncControl(Handler onCorvalen) {
  modRaiser* hub = modRaiser::ThisThread();
  // During thread teardown, after the hub is gone, the control stays unsubscribed.
  if (hub == nullptr) return;
  if (!hub->gobjRaiser) hub->gobjRaiser = std::make_unique<clsRaiser>(*hub);
  // Subscribe may raise std::bad_alloc. The count rises only afterwards, since no destructor runs
  // for a half-built control to lower it again.
  hub->gobjRaiser->Subscribe(*this, std::move(onCorvalen));
  mobjRaiser = hub->gobjRaiser.get();
  ++hub->glngInstances;
}

SyncControl::~SyncControl() {
  if (mobjRaiser == nullptr) return;
  // A broadcast already running keeps the count it started with: if the first of three hosts
  // destroys the third control, two answers face a snapshot of 3 and SyncEvent returns false.
  --mobjRaiser->Hub().glngInstances;
  // Comes last because it may free the handler, whose captures may themselves create or destroy
  // controls.
  mobjRaiser->Unsubscribe(*this);
}

void SyncControl::OnCorvalen(Handler onCorvalen) {
  if (mobjRaiser != nullptr) mobjRaiser->Replace(*this, std::move(onCorvalen));
}

bool SyncControl::SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1,
                            std::int32_t Pram2, std::string_view Delivery, std::string& Collect) {
  return clsRaiser::SyncEvent(*this, pHandle, Msg, Param1, Pram2, Delivery, Collect);
}

void SyncControl::Resize(std::int32_t /*widthTwips*/, std::int32_t /*heightTwips*/) {
  m_width = kExtentTwips;
  m_height = kExtentTwips;
}

std::int32_t SyncControl::Width() const { return m_width; }

std::int32_t SyncControl::Height() const { return m_height; }

std::int32_t SyncControl::LiveInstances() {
  const modRaiser* hub = modRaiser::ThisThread();
  return hub == nullptr ? 0 : hub->glngInstances;
}

}  // namespace corvalen
