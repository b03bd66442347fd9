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
    void parseXML(const std::string& text) override;

    std::string className() const override { return "HomeService"; }

private:
    std::vector<std::shared_ptr<HomeItem>> books_;
};
