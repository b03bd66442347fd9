#pragma once
// Authors found by name: "bc_search.php?action=author", 20 a page.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/AuthorItem.h"
#include "service/ServiceBase.h"

class AuthorNameSearchService : public ServiceBase {
public:
    AuthorNameSearchService();

    // The first value is escaped as one query value.
    void getDataPage(const std::string& keyword, const std::string& page);
    // Every reply starts from an empty list and no totals.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<AuthorItem>> authorBook;
    std::optional<std::string> totalCount;
    std::optional<std::string> pageCount;
    bool replyParsed = false;

    std::string className() const override { return "AuthorNameSearchService"; }
};
