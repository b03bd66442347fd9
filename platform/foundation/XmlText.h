#pragma once
// Text made safe for XML written by hand, in element text and in attribute values alike.
#include <string>
#include <string_view>

namespace fnd {

std::string xmlEscaped(std::string_view text);

}  // namespace fnd
