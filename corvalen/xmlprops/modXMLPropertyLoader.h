#pragma once

#include <string>
#include <string_view>

#include "corvalen/CorvalenExport.h"

namespace corvalen::modXMLPropertyLoader {

// "<" + tag + ">" + text + "</" + tag + ">"; nothing is escaped. Raises nothing.
CORVALEN_EXPORT std::string WrapTag(std::string_view text, std::string_view tag);

// Everything after the first ">" and before the last "<" that follows it: the content of the
// root when given the text of a whole document. Without a ">" the whole text is kept; without
// a "<" after it nothing is. Raises nothing.
CORVALEN_EXPORT std::string InnerXML(std::string_view text);

}  // namespace corvalen::modXMLPropertyLoader
