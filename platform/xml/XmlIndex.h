#pragma once
// A reply read for its root and the places of the root's child elements, for replies that list
// thousands of rows of which a screen shows a few. Reading checks the whole text and finds where each
// child element of the root begins and ends without building it; a child element is built when it is
// asked for, and reads exactly as the same element of Document::parse.
//
//     const xml::IndexedDocument reply = xml::IndexedDocument::parse(text);
//     if (!reply) ... // not XML: the same texts as Document::parse fail
//     const xml::IndexedDocument::Children books = reply.children("Book");
//     books.size();          // from the index, nothing built
//     books[7].attribute("BookId");
//
// A child is read for itself: its name, attributes, text and descendants; its siblings are not
// promised. Texts the quick reading does not cover (a document type, processing instructions, a
// byte-order mark, text around the root, NUL bytes, ...) are read whole by Document::parse instead,
// with the same results.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlElement.h"

namespace xml {

class IndexedDocument {
    struct State;

public:
    // The child elements of the root of one name (or all), in document order.
    class Children {
    public:
        Children() = default;
        size_t size() const { return every_ ? count_ : picked_.size(); }
        bool empty() const { return size() == 0; }
        // The child element, built anew on each call; empty past the end.
        Element operator[](size_t i) const;

    private:
        friend class IndexedDocument;
        std::shared_ptr<const State> state_;
        // Every child of the root (the common case of a list of one kind of row: no list is kept), or
        // the picked ones.
        bool every_ = false;
        size_t count_ = 0;
        std::vector<uint32_t> picked_;
    };

    IndexedDocument() = default;

    // The text is read as Document::parse reads it.
    static IndexedDocument parse(std::string text);

    // Whether the text was a document: false exactly when Document::parse gives an empty root.
    explicit operator bool() const { return state_ != nullptr; }

    // How a long text was read: on the calling thread alone (a short text, no place to part it, or the
    // helper thread busy); with its later part read by the helper thread; alone after the helper was
    // offered the later part from a place that proved not to lie between two children of the root (or
    // the text failed before it); or alone, the place confirmed, because the helper had not come to
    // it yet. The answer is the same whichever it was.
    enum class Reading { OneThread, TwoThreads, Discarded, TakenBack };
    // Texts of at least this many bytes are read on two threads (256 KB unless set; tests set less),
    // parted at up to `places` places (1 to 8) into stretches, of which the helper thread takes the
    // later ones and the calling thread the earlier ones.
    static void setTwoThreadSize(size_t bytes, size_t places = 8);
    // How the last parse on the calling thread read its text.
    static Reading lastReadingOnThisThread();

    // The root's name and attributes. Its children are read through children(), not through it.
    Element root() const;
    Children children(std::string_view name = {}) const;

private:
    std::shared_ptr<const State> state_;
};

}  // namespace xml
