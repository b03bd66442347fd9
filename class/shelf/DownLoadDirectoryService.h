#pragma once
// The list of a book's packages: each entry's package number (itemId), label (itemTitle) and, when
// the server has one, the URL of its file (imgurl).
//
//     directory_ = std::make_shared<DownLoadDirectoryService>();
//     directory_->setDelegate(weakAs<ServiceDelegate>());
//     directory_->getDirectoryPage(bookId, "1");
//
// and read array() in serviceFinished(20).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceBase.h"
#include "util/Item.h"

class DownLoadDirectoryService : public ServiceBase {
public:
    static constexpr int kHandle = 20;

    DownLoadDirectoryService();

    void getDirectoryPage(const std::string& bookId, const std::string& page);

    std::vector<std::shared_ptr<Item>>& array() { return array_; }
    const std::optional<std::string>& pageIndex() const { return pageIndex_; }
    void setPageIndex(std::optional<std::string> value) { pageIndex_ = std::move(value); }
    const std::optional<std::string>& totalCount() const { return totalCount_; }
    void setTotalCount(std::optional<std::string> value) { totalCount_ = std::move(value); }
    const std::optional<std::string>& itemId() const { return itemId_; }
    void setItemId(std::optional<std::string> value) { itemId_ = std::move(value); }

    // Reads a reply; a text without a root element changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "DownLoadDirectoryService"; }

private:
    bool replyRead_ = false;
    std::vector<std::shared_ptr<Item>> array_;
    std::optional<std::string> pageIndex_;
    std::optional<std::string> totalCount_;
    std::optional<std::string> itemId_;
};
