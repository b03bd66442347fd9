// Parses arbitrary text as a reply and walks the whole tree the way the services read it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "xml/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const xml::Document doc =
        xml::Document::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<xml::Element> pending;
    if (const xml::Element root = doc.root()) pending.push_back(root);
    size_t seen = 0;
    while (!pending.empty()) {
        const xml::Element e = pending.back();
        pending.pop_back();
        ++seen;
        const std::string name = e.name();
        seen += e.text().size() + e.attribute(name).size() + (e.hasAttribute("name") ? 1 : 0);
        if (const xml::Element same = e.nextSibling()) seen += same.name().size();
        seen += e.child(name) ? 1 : 0;
        for (const xml::Element& c : e.children()) pending.push_back(c);
    }
    // Keeps the walk from being optimised away.
    if (seen == SIZE_MAX) __builtin_trap();
    return 0;
}
