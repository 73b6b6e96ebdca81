// SPDX-License-Identifier: MIT
#pragma once

// Threads: as SyncControl, only on the thread that created it; the hub is per thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/SyncControlDual.h"
#include "corvalen/catalogue/TypeInfo.h"
#include "corvalen/sync/SyncControl.h"

namespace corvalen {

// The class SyncControl behind _SyncControl, by member id and as its typed calls: SyncEvent
// goes to the typed control, and each Corvalen event it raises goes to the attached sink
// through __SyncControl. Destroying the object destroys the control at once.
class SyncControlDispatch final : public Dispatch {
 public:
  explicit SyncControlDispatch(const ClassInfo& cls);
  ~SyncControlDispatch() override;

  const InterfaceInfo& Interface() const override;
  // _SyncControl's typed calls on this object's control.
  SyncControlDual& Dual() noexcept { return m_dual; }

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
  // The typed calls, an object of their own rather than a second base, so that a call needs
  // no adjustment of `this` on the way.
  class TypedCalls final : public SyncControlDual {
   public:
    explicit TypedCalls(SyncControl& control) noexcept : m_control(control) {}
    bool SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1, std::int32_t Pram2,
                   std::string_view Delivery, std::string& Collect) override;

   private:
    SyncControl& m_control;
  };

  // SyncEvent on arguments of their declared types.
  bool Broadcast(std::span<Variant> args);
  // SyncEvent on its values, however the caller gave them. Delivery comes by reference only
  // to spare a copy of the view: the hub takes it so, and the typed call's own argument is
  // then handed on where it lies.
  static bool Broadcast(SyncControl& control, std::int32_t handle, std::int32_t msg,
                        std::int32_t param1, std::int32_t pram2, const std::string_view& delivery,
                        std::string& collect);

  const ClassInfo& m_class;
  SyncControl m_control;
  TypedCalls m_dual{m_control};
};

}  // namespace corvalen
