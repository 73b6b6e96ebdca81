// SPDX-License-Identifier: MIT
#include "corvalen/Error.h"

#include <utility>

namespace corvalen {

struct Error::Texts {
  std::string description;
  std::string source;
};

Error::Error(std::int32_t number, std::string description, std::string source)
    : std::runtime_error(description),
      m_number(number),
      m_texts(std::make_shared<const Texts>(Texts{std::move(description), std::move(source)})) {}

std::int32_t Error::Number() const noexcept { return m_number; }
const std::string& Error::Source() const noexcept { return m_texts->source; }
const std::string& Error::Description() const noexcept { return m_texts->description; }

}  // namespace corvalen
