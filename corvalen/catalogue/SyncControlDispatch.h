// SPDX-License-Identifier: MIT
#pragma once

// Threads: as SyncControl, only on the thread that created it; the hub is per thread.

#include <cstdint>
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
  // SyncEvent as hosts call it: by its member id, with arguments of their declared types. Such
  // a call needs neither the member lookup nor a conversion, and runs on the caller's array
  // exactly as it would on copies (see Broadcast); every other call goes to the default.
  Variant InvokeDirect(std::int32_t memberId, InvokeKind kind, std::span<Variant> args) override;

 private:
  // Whether the call is SyncEvent by its member id, with arguments of their declared types.
  static bool IsSyncEventAsDeclared(std::int32_t memberId, InvokeKind kind,
                                    std::span<const Variant> args) noexcept;
  // SyncEvent on arguments of their declared types.
  bool Broadcast(std::span<Variant> args);

  const ClassInfo& m_class;
  SyncControl m_control;
};

}  // namespace corvalen
