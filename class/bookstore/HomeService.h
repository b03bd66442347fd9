#pragma once
// The home page's one request: the banner and the recommendation sections, in reply order.
//
//     service_ = std::make_shared<HomeService>();
//     service_->setDelegate(weakAs<ServiceDelegate>());
//     service_->getHomePage();
//
// and read books() in serviceFinished(1).
#include <memory>
#include <vector>

#include "bookstore/HomeItem.h"
#include "service/ServiceBase.h"

class HomeService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    HomeService();

    void getHomePage();

    std::vector<std::shared_ptr<HomeItem>>& books() { return books_; }

    // A text without a root element changes nothing; otherwise every "Books" child becomes one element.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was a document at all: a reply that is not XML is a failure for the screen,
    // unlike a well-formed one that lists nothing.
    bool replyRead() const { return replyRead_; }

    std::string className() const override { return "HomeService"; }

private:
    bool replyRead_ = false;
    std::vector<std::shared_ptr<HomeItem>> books_;
};
