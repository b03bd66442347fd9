#pragma once
// One element of a parsed reply: a light handle that keeps its document alive. An absent element is
// an empty handle, and everything asked of it gives nothing.
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace xml {

class Element {
public:
    class Range;

    Element() = default;

    explicit operator bool() const { return node_ != nullptr; }
    std::string name() const;

    // The first child element of that name (of any name when name is empty).
    Element child(std::string_view name = {}) const;
    // The next sibling element of that name; of this element's own name when name is empty.
    Element nextSibling(std::string_view name = {}) const;
    // The child elements of that name (all children when name is empty), in document order.
    Range children(std::string_view name = {}) const;

    // The attribute's value, "" when absent.
    std::string attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // The attribute's value, or nothing when absent (present but empty gives "").
    std::optional<std::string> optionalAttribute(std::string_view name) const;
    // Every attribute, name and value, in the order the element gives them.
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // The element's own text: its text and CDATA children joined in order, entities decoded.
    // White space between child elements is left out; an element holding only white space gives it.
    std::string text() const;

    friend bool operator==(const Element& a, const Element& b) { return a.node_ == b.node_; }

private:
    friend class Document;
    Element(std::shared_ptr<const void> owner, pugi::xml_node_struct* node)
        : owner_(std::move(owner)), node_(node) {}
    // The next sibling element of that name, of any name when name is empty.
    Element nextMatching(std::string_view name) const;

    std::shared_ptr<const void> owner_;
    pugi::xml_node_struct* node_ = nullptr;
};

class Element::Range {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = const Element*;
        using reference = const Element&;

        iterator() = default;
        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        iterator& operator++() {
            current_ = current_.nextMatching(name_);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.current_ == b.current_; }

    private:
        friend class Range;
        iterator(Element first, std::string name) : current_(std::move(first)), name_(std::move(name)) {}
        Element current_;
        std::string name_;
    };

    iterator begin() const { return iterator(first_, name_); }
    iterator end() const { return iterator(); }
    bool empty() const { return !first_; }

private:
    friend class Element;
    Range(Element first, std::string name) : first_(std::move(first)), name_(std::move(name)) {}
    Element first_;
    std::string name_;
};

}  // namespace xml
