/*
 * Keeps the last recommendation list that was read, under a handle set once at construction.
 */
#pragma once
// The recommendation column (handle 6); no screen sends it.
#include <memory>
#include <vector>

#include "bookstore/RecommendItem.h"
#include "service/ServiceBase.h"

class RecommendService : public ServiceBase {
public:
    static constexpr int kHandle = 6;

    RecommendService();

    void getData();

    // A mutable reference to the service's own list, which the next readable reply clears and
    // refills.
    std::vector<std::shared_ptr<RecommendItem>>& recommendList() { return recommendList_; }

    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "RecommendService"; }

private:
    std::vector<std::shared_ptr<RecommendItem>> recommendList_;
};
