// Parses arbitrary text as a reply and walks the whole tree the way the services read it. The same
// text read through the index of the root's children must give the same answer, element for element.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlIndex.h"

namespace {

// An element with everything below it, as text: name, attributes, own text, then the children.
std::string describe(const xml::Element& e) {
    std::string out = e.name() + "(";
    for (const auto& [name, value] : e.attributes()) out += name + "=" + value + ";";
    out += ")[" + e.text() + "]{";
    for (const xml::Element& c : e.children()) out += describe(c);
    return out + "}";
}

void compareWithIndex(std::string_view text, const xml::Element& root) {
    const xml::IndexedDocument indexed = xml::IndexedDocument::parse(std::string(text));
    if (static_cast<bool>(indexed) != static_cast<bool>(root)) __builtin_trap();
    if (!root) return;
    if (indexed.root().name() != root.name() || indexed.root().attributes() != root.attributes())
        __builtin_trap();
    std::vector<xml::Element> whole;
    for (const xml::Element& c : root.children()) whole.push_back(c);
    const xml::IndexedDocument::Children all = indexed.children();
    if (all.size() != whole.size()) __builtin_trap();
    for (size_t i = 0; i < whole.size(); ++i)
        if (describe(all[i]) != describe(whole[i])) __builtin_trap();
    if (all[whole.size()]) __builtin_trap();
    // Picking by name keeps the document's order.
    if (!whole.empty()) {
        const std::string name = whole.front().name();
        const xml::IndexedDocument::Children named = indexed.children(name);
        size_t k = 0;
        for (const xml::Element& c : whole)
            if (c.name() == name && (k >= named.size() || describe(named[k++]) != describe(c)))
                __builtin_trap();
        if (k != named.size()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Texts longer than a few tags are read on two threads, parted at one place or at several, so that
    // the helper's reading from guessed places is checked against the whole tree too.
    xml::IndexedDocument::setTwoThreadSize(32, 1 + size % 8);
    const xml::Document doc = xml::Document::parse(text);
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
    compareWithIndex(text, doc.root());
    return 0;
}
