#pragma once
// One page of search results: books by name (which 1), authors (2) or books by keyword tag (3),
// read in serviceFinished(18). The keyword is escaped here as one query value.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookstore/NewSearchServiceItem.h"
#include "service/ServiceBase.h"

class NewSearchResultService : public ServiceBase {
public:
    static constexpr int kHandle = 18;
    enum Which { kBookName = 1, kAuthor = 2, kBookTag = 3 };

    NewSearchResultService();

    void getBookDataPageIndexPageSize(const std::string& keyword, const std::string& page,
                                      const std::string& size);
    void getAuthorDataPageIndexPageSize(const std::string& keyword, const std::string& page,
                                        const std::string& size);
    void getBookTagDataPageIndexPageSize(const std::string& keyword, const std::string& page,
                                         const std::string& size);

    int which() const { return which_; }
    std::vector<std::shared_ptr<NewSearchServiceItem>>& searchResultArr() { return searchResultArr_; }
    const std::optional<std::string>& bookNum() const { return bookNum_; }
    const std::optional<std::string>& pageIndex_() const { return pageIndexValue_; }
    const std::optional<std::string>& hasTag() const { return hasTag_; }

    // A text without a root changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "NewSearchResultService"; }

private:
    bool replyRead_ = false;
    void request(int which, const char* action, const std::string& keyword, const std::string& page,
                 const std::string& size);

    int which_ = 0;
    std::vector<std::shared_ptr<NewSearchServiceItem>> searchResultArr_;
    std::optional<std::string> bookNum_;
    std::optional<std::string> pageIndexValue_;
    std::optional<std::string> hasTag_;
};
