/*
 * Parses UTF-8 text with pugixml into a shared tree and gives out its root element.
 */
#include "xml/XmlDocument.h"

#include <pugixml.hpp>

namespace xml {

Document Document::parse(std::string_view text) {
    Document result;
    auto doc = std::make_shared<pugi::xml_document>();
    // White space that is an element's only content is kept, so text() can return it.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed =
        doc->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (parsed && doc->document_element()) result.doc_ = std::move(doc);
    return result;
}

Element Document::root() const {
    if (!doc_) return {};
    return Element(doc_, doc_->document_element().internal_object());
}

}  // namespace xml
