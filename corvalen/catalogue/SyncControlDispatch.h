// SPDX-License-Identifier: MIT
#pragma once

// Threads: as SyncControl, only on the thread that created it; the hub is per thread.

#include <memory>
#include <span>

#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/TypeInfo.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen {

// The class SyncControl behind _SyncControl: SyncEvent goes to the typed control, and each
// Corvalen event it raises goes to the attached sink through __SyncControl. Destroying the
// object destroys the control at once.
class SyncControlDispatch final : public Dispatch {
 public:
  explicit SyncControlDispatch(const ClassInfo& cls);
  ~SyncControlDispatch() override;

  const InterfaceInfo& Interface() const override;
  void Advise(std::shared_ptr<Dispatch> sink) override;
  void Unadvise() override;

 protected:
  Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) override;

 private:
  const ClassInfo& m_class;
  SyncControl m_control;
};

}  // namespace corvalen
