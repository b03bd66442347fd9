/*
 * Declares a service that keeps the results of its two requests in separate lists, with type_
 * recording which of them was sent last and so how the reply is read.
 */
#pragma once
// Suggestions while the reader types (getMoreKeys, handle 16, read searchKey()), and the keyword
// request that no screen sends (getData).
#include <memory>
#include <string>
#include <vector>

#include "bookstore/SearchItem.h"
#include "service/ServiceBase.h"
#include "util/Item.h"

class SearchService : public ServiceBase {
public:
    static constexpr int kSuggestionHandle = 16;

    void getMoreKeys(const std::string& text);
    void getData();

    int type() const { return type_; }
    // The lists are handed out by reference, so a caller that keeps one sees it change with a
    // later reply.
    std::vector<std::shared_ptr<Item>>& searchKey() { return searchKey_; }
    std::vector<std::shared_ptr<SearchItem>>& mostBookList() { return mostBookList_; }
    std::vector<std::shared_ptr<SearchItem>>& mostAuthorList() { return mostAuthorList_; }

    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "SearchService"; }

private:
    // 2 after getMoreKeys, 0 after getData and before the first request.
    int type_ = 0;
    std::vector<std::shared_ptr<Item>> searchKey_;
    std::vector<std::shared_ptr<SearchItem>> mostBookList_;
    std::vector<std::shared_ptr<SearchItem>> mostAuthorList_;
};
