#pragma once
// The element-tree reader the services parse their replies with. Parsing never throws: a text that
// is not well-formed XML gives an empty document, whose root is an empty element.
#include <memory>
#include <string_view>

#include "xml/XmlElement.h"

namespace pugi {
class xml_document;
}

namespace xml {

class Document {
public:
    Document() = default;

    // The text is read as UTF-8; white space and line breaks before the XML declaration are allowed.
    static Document parse(std::string_view text);

    // The document element; empty when the text was not XML.
    Element root() const;

private:
    std::shared_ptr<const pugi::xml_document> doc_;
};

}  // namespace xml
