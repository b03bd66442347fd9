/*
 * Reads names, attributes, text and neighbouring elements from a pugixml tree. Each element found
 * is given the same owner_ as the one it came from, and an empty element answers every query with
 * an empty result, so lookups can be chained without checks.
 */
#include "xml/XmlElement.h"

#include <pugixml.hpp>

namespace xml {
namespace {

pugi::xml_node nodeOf(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

// An empty name matches any element.
bool nameIs(const pugi::xml_node& node, std::string_view name) {
    return name.empty() || std::string_view(node.name()) == name;
}

}  // namespace

std::string Element::name() const {
    return node_ ? nodeOf(node_).name() : std::string();
}

// Looks at direct children only, skipping text and comments.
Element Element::child(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node c = nodeOf(node_).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && nameIs(c, name)) return Element(owner_, c.internal_object());
    }
    return {};
}

Element Element::nextMatching(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node s = nodeOf(node_).next_sibling(); s; s = s.next_sibling()) {
        if (s.type() == pugi::node_element && nameIs(s, name)) return Element(owner_, s.internal_object());
    }
    return {};
}

// Here an empty name means this element's own name. Among siblings a, b, a, the first a leads to
// the second, while nextMatching would stop at b.
Element Element::nextSibling(std::string_view name) const {
    if (!node_) return {};
    return nextMatching(name.empty() ? std::string_view(nodeOf(node_).name()) : name);
}

Element::Range Element::children(std::string_view name) const {
    return Range(child(name), std::string(name));
}

std::string Element::attribute(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == name) return a.value();
    }
    return {};
}

bool Element::hasAttribute(std::string_view name) const {
    if (!node_) return false;
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == name) return true;
    }
    return false;
}

// Tells a missing attribute from one with an empty value; attribute() returns an empty string for
// both.
std::optional<std::string> Element::optionalAttribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == name) return std::string(a.value());
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Element::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!node_) return out;
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value());
    return out;
}

// Joins the direct text and CDATA pieces and leaves out text inside child elements: "one", a
// child, then "two" gives "onetwo".
std::string Element::text() const {
    std::string out;
    if (!node_) return out;
    for (pugi::xml_node c = nodeOf(node_).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return out;
}

}  // namespace xml
