#pragma once
// Reads JSON into a property-list value (objects become dictionaries, null becomes an empty string),
// for push payloads given on the command line or by the driver. Malformed text gives nothing.
#include <optional>
#include <string_view>

#include "foundation/PlistValue.h"

namespace fnd {

std::optional<PlistValue> parseJson(std::string_view text);

}  // namespace fnd
