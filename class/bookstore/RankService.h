/*
 * Holds the result of the latest rank reply that could be read, for the caller to collect after
 * getDefaultDataThePage has been answered.
 */
#pragma once
// One page of a rank list (handle 1); no screen sends it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookstore/RankItem.h"
#include "service/ServiceBase.h"

class RankService : public ServiceBase {
public:
    void getDefaultDataThePage(const std::string& item, const std::string& page);

    // Gives the service's own list by reference; the next reply with a root clears it.
    std::vector<std::shared_ptr<RankItem>>& bookLists() { return bookLists_; }
    // Both counts stay text as sent, and are unset when the root lacks the attribute.
    const std::optional<std::string>& totalCount() const { return totalCount_; }
    const std::optional<std::string>& pageCount() const { return pageCount_; }

    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "RankService"; }

private:
    std::vector<std::shared_ptr<RankItem>> bookLists_;
    std::optional<std::string> totalCount_;
    std::optional<std::string> pageCount_;
};
