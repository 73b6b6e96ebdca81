// SPDX-License-Identifier: MIT
#include "corvalen/Error.h"

#include <utility>

namespace corvalen {

// Builds an error that keeps its description twice: the base class copies it for what() first, and
// only then is the string moved into the member behind Description().
Error::Error(std::int32_t number, std::string description, std::string source)
    : std::runtime_error(description),
      m_number(number),
      m_description(std::move(description)),
      m_source(std::move(source)) {}

std::int32_t Error::Number() const noexcept { return m_number; }
const std::string& Error::Source() const noexcept { return m_source; }
const std::string& Error::Description() const noexcept { return m_description; }

}  // namespace corvalen
