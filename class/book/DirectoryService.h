#pragma once
// A page of 30 entries of a book's catalogue from "bc_chapter.php": the chapters of a catalogue without
// volumes, the volumes of one with volumes, or (ToVidService) the chapters of one volume.
//
//     direService_->getDataPage(bookId, "1");         // serviceFinished(1)
//     toVidService_->getDataPageVid(bookId, "1", 3);  // serviceFinished(4)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/DirectoryItem.h"
#include "service/ServiceBase.h"

class DirectoryService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    DirectoryService();

    void getDataPage(const std::string& bookId, const std::string& page);
    // A reply without a root element, with neither a total nor an entry, or with a total that is not a
    // count (ReplyCount), changes nothing; an absent attribute stores nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was taken: a document with a total that is a count, or entries.
    bool replyRead() const { return replyRead_; }
    // The total of the last reply taken: 0 when it was absent or not a number.
    int total() const { return total_; }

    std::vector<std::shared_ptr<DirectoryItem>> directoryList;
    std::optional<std::string> gatherId, bookName, vid, totalCount;

    std::string className() const override { return "DirectoryService"; }

private:
    bool replyRead_ = false;
    int total_ = 0;
};

class ToVidService : public DirectoryService {
public:
    static constexpr int kHandle = 4;

    ToVidService();

    void getDataPageVid(const std::string& bookId, const std::string& page, int vid);

    std::string className() const override { return "ToVidService"; }
};
