// SPDX-License-Identifier: MIT
#pragma once

// Threads: as XMLPropertyLoader, one thread at a time.

#include <span>

#include "corvalen/catalogue/Dispatch.h"
#include "corvalen/catalogue/TypeInfo.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"

namespace corvalen {

// The class XMLPropertyLoader behind _XMLPropertyLoader: every member calls the typed loader.
class XMLPropertyLoaderDispatch final : public Dispatch {
 public:
  explicit XMLPropertyLoaderDispatch(const ClassInfo& cls);
  ~XMLPropertyLoaderDispatch() override;

  const InterfaceInfo& Interface() const override;

 protected:
  Variant InvokeMember(const MemberInfo& member, std::span<Variant> args) override;

 private:
  const ClassInfo& m_class;
  XMLPropertyLoader m_loader;
};

}  // namespace corvalen
