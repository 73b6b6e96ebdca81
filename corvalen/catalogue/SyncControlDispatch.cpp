#include "corvalen/catalogue/SyncControlDispatch.h"

#include <array>
#include <string>
#include <utility>

#include "corvalen/Error.h"
#include "corvalen/catalogue/MemberIds.h"

namespace corvalen {

SyncControlDispatch::SyncControlDispatch(const ClassInfo& cls) : m_class(cls) {}

SyncControlDispatch::~SyncControlDispatch() = default;

const InterfaceInfo& SyncControlDispatch::Interface() const { return *m_class.dispatch; }

void SyncControlDispatch::Advise(std::shared_ptr<Dispatch> sink) {
  if (!sink) {
    Unadvise();
    return;
  }
  if (sink->Interface().iid != m_class.events->iid) throw Error(13, "型が一致しません。");
  // The handler owns the sink, so it stays alive for as long as an event to it runs, even
  // when the host detaches it or destroys this object from inside the event.
  m_control.OnCorvalen([sink = std::move(sink)](CorvalenEvent& event) {
    const std::shared_ptr<Dispatch> keep = sink;
    std::array<Variant, 7> args{
        event.Handle,  event.Msg,   event.Param1, event.Pram2, std::move(event.Delivery),
        event.Collect, event.Cancel};
    keep->Invoke(kCorvalenId, InvokeKind::Method, args);
    // The sink's Invoke has written the by-reference values back in their declared types.
    event.Collect = args[5].AsString();
    event.Cancel = args[6].AsBool();
  });
}

void SyncControlDispatch::Unadvise() { m_control.OnCorvalen({}); }

Variant SyncControlDispatch::InvokeMember(const MemberInfo&, std::span<Variant> args) {
  // _SyncControl has one member, SyncEvent.
  std::string collect = args[5].AsString();
  const bool verdict = m_control.SyncEvent(static_cast<std::int32_t>(args[0].AsInteger()),
                                           static_cast<std::int32_t>(args[1].AsInteger()),
                                           static_cast<std::int32_t>(args[2].AsInteger()),
                                           static_cast<std::int32_t>(args[3].AsInteger()),
                                           args[4].AsString(), collect);
  // Only locals from here: the host may have destroyed this object during the broadcast.
  args[5] = std::move(collect);
  return verdict;
}

}  // namespace corvalen
