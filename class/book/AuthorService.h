#pragma once
// One page of an author's works, read in serviceFinished(1): bookList() holds the page's works only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/AuthorItem.h"
#include "service/ServiceBase.h"

class AuthorService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    AuthorService();

    // The id and page go in escaped as query values.
    void getDataPage(const std::string& authorId, const std::string& page);

    std::vector<std::shared_ptr<AuthorItem>>& bookList() { return bookList_; }
    const std::optional<std::string>& totalCount() const { return totalCount_; }
    const std::optional<std::string>& totalPage() const { return totalPage_; }
    const std::optional<std::string>& authorName() const { return authorName_; }

    // Without a root the list is emptied and the root values stay.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "AuthorService"; }

private:
    bool replyRead_ = false;
    std::vector<std::shared_ptr<AuthorItem>> bookList_;
    std::optional<std::string> totalCount_;
    std::optional<std::string> totalPage_;
    std::optional<std::string> authorName_;
};
