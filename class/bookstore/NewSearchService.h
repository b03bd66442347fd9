#pragma once
// The search screen's hot list: the books the server names, read in serviceFinished(19).
#include <memory>
#include <vector>

#include "bookstore/NewSearchServiceItem.h"
#include "service/ServiceBase.h"

class NewSearchService : public ServiceBase {
public:
    static constexpr int kHandle = 19;

    NewSearchService();

    void getData();

    std::vector<std::shared_ptr<NewSearchServiceItem>>& hotBookArr() { return hotBookArr_; }
    // The last reply was XML: a list, perhaps of no books, rather than a page of something else.
    bool replyRead() const { return replyRead_; }

    // Each "DetailBooks" element replaces the list, so the last one's books remain.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "NewSearchService"; }

private:
    std::vector<std::shared_ptr<NewSearchServiceItem>> hotBookArr_;
    bool replyRead_ = false;
};
