#pragma once
// One page of a category list: the books of a list kind ("newupdate", "collection", ...) in a category.
//
//     service_->getDefaultDataTheCatagory_IdThePage("newupdate", "1", "1");
//
// and read bookLists(), pageCount() and totalCount() in serviceFinished(1).
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bookstore/SortItem.h"
#include "service/ServiceBase.h"
#include "xml/XmlIndex.h"

// The books of one reply. The count comes from the reply's index; a book is made from its element
// the first time it is asked for and kept, so a reply of thousands costs the rows that are shown.
// Copies share the books.
class SortItemList {
public:
    SortItemList() = default;
    explicit SortItemList(xml::IndexedDocument::Children books);

    size_t size() const { return books_ ? books_->elements.size() : 0; }
    bool empty() const { return size() == 0; }
    // The book at i; nothing past the end.
    std::shared_ptr<SortItem> operator[](size_t i) const;

private:
    struct Books {
        xml::IndexedDocument::Children elements;
        // By row: the books made so far, a few of thousands.
        std::unordered_map<size_t, std::shared_ptr<SortItem>> made;
    };
    std::shared_ptr<Books> books_;
};

class SortService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    SortService();

    void getDefaultDataTheCatagory_IdThePage(const std::string& item, const std::string& cid,
                                             const std::string& page);

    const SortItemList& bookLists() const { return bookLists_; }
    const std::optional<std::string>& pageCount() const { return pageCount_; }
    const std::optional<std::string>& totalCount() const { return totalCount_; }

    // Without a root nothing changes; absent root attributes keep their last values.
    void parseXML(const std::string& text) override;
    // A category reply is read as an index, which the list keeps without a copy.
    ReplyForm replyForm() const override;
    void parseIndexedReply(const xml::IndexedDocument& reply) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "SortService"; }

private:
    bool replyRead_ = false;
    SortItemList bookLists_;
    std::optional<std::string> pageCount_;
    std::optional<std::string> totalCount_;
};
