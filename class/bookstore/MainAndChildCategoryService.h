#pragma once
// The server's version of the built-in category table (handle 5); no screen sends it. A second reply
// appends to the first.
#include <memory>
#include <vector>

#include "bookstore/MainAndChildCategoryItem.h"
#include "service/ServiceBase.h"

class MainAndChildCategoryService : public ServiceBase {
public:
    static constexpr int kHandle = 5;

    MainAndChildCategoryService();

    void getData();

    std::vector<std::shared_ptr<MainAndChildCategoryItem>>& mainArr() { return mainArr_; }
    std::vector<std::vector<std::shared_ptr<MainAndChildCategoryItem>>>& childArr() { return childArr_; }

    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "MainAndChildCategoryService"; }

private:
    std::vector<std::shared_ptr<MainAndChildCategoryItem>> mainArr_;
    std::vector<std::vector<std::shared_ptr<MainAndChildCategoryItem>>> childArr_;
};
