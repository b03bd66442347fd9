#pragma once
// How the bookstore's reply readers take one attribute: an absent attribute gives nothing, so the
// record's field stays unset and the screen draws an empty label.
#include <optional>
#include <string>

#include "xml/XmlElement.h"

namespace bookstore {

inline std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace bookstore
