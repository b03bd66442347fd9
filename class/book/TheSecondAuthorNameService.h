#pragma once
// One author's works: "bc_search.php?action=works".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/AuthorItem.h"
#include "service/ServiceBase.h"

class TheSecondAuthorNameService : public ServiceBase {
public:
    TheSecondAuthorNameService();

    // The first value is escaped as one query value.
    void getDataPage(const std::string& authorId, const std::string& page);
    // Every reply starts from an empty list and no totals.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<AuthorItem>> secondBookList;
    std::optional<std::string> totalCount;
    bool replyParsed = false;

    std::string className() const override { return "TheSecondAuthorNameService"; }
};
