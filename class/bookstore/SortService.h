#pragma once
// One page of a category list: the books of a list kind ("newupdate", "collection", ...) in a category.
//
//     service_->getDefaultDataTheCatagory_IdThePage("newupdate", "1", "1");
//
// and read bookLists(), pageCount() and totalCount() in serviceFinished(1).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookstore/SortItem.h"
#include "service/ServiceBase.h"

class SortService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    SortService();

    void getDefaultDataTheCatagory_IdThePage(const std::string& item, const std::string& cid,
                                             const std::string& page);

    std::vector<std::shared_ptr<SortItem>>& bookLists() { return bookLists_; }
    const std::optional<std::string>& pageCount() const { return pageCount_; }
    const std::optional<std::string>& totalCount() const { return totalCount_; }

    // Without a root nothing changes; absent root attributes keep their last values.
    void parseXML(const std::string& text) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "SortService"; }

private:
    bool replyRead_ = false;
    std::vector<std::shared_ptr<SortItem>> bookLists_;
    std::optional<std::string> pageCount_;
    std::optional<std::string> totalCount_;
};
