#pragma once
// One page of a book's catalogue, "bc_chapter.php" on the host of role 0, read into DirectoryItem rows.
// The reply's root attributes say what the rows are: GatherId "" a flat list of chapters; otherwise
// Vid "0" the book's volumes (row r opens volume r + 1), or the chapters of volume Vid.
//
//     directory_ = std::make_shared<TurnDirectoryService>();
//     directory_->setDelegate(weakAs<ServiceDelegate>());
//     directory_->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(bookId, std::nullopt, 1, 40);
//
// The service does not check the values, except that a TotalCount that is not a count (ReplyCount)
// reads as empty; its owner checks the rest. It sets no handle (0).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/DirectoryItem.h"
#include "service/ServiceBase.h"

class TurnDirectoryService : public ServiceBase {
public:
    using Rows = std::vector<std::shared_ptr<DirectoryItem>>;

    // Without a volume (nothing or empty) a book with volumes answers with its volume list.
    void getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(const std::string& bookId,
                                                                 const std::optional<std::string>& vid,
                                                                 int pageIndex, int pageSize);

    const std::string& GatherId() const { return GatherId_; }
    void setGatherId(std::string value) { GatherId_ = std::move(value); }
    const std::string& Vid() const { return Vid_; }
    void setVid(std::string value) { Vid_ = std::move(value); }
    const std::string& TotalCount() const { return TotalCount_; }
    void setTotalCount(std::string value) { TotalCount_ = std::move(value); }
    const std::string& PageIndex() const { return PageIndex_; }
    void setPageIndex(std::string value) { PageIndex_ = std::move(value); }
    // The rows of the last reply, in document order.
    const Rows& directoryList() const { return directoryList_; }
    void setDirectoryList(Rows value) { directoryList_ = std::move(value); }

    std::string className() const override { return "TurnDirectoryService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::string GatherId_;
    std::string Vid_;
    std::string TotalCount_;
    std::string PageIndex_;
    Rows directoryList_;
};
