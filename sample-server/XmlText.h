#pragma once
// Text made safe for the XML replies the areas build by hand, in element text and in attribute values.
#include <string>
#include <string_view>

std::string xmlEscaped(std::string_view text);
