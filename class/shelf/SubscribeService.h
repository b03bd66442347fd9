#pragma once
// Following books for their updates: follow, stop following, list the followed books with their
// update marks, and mark a book's updates as seen. which() names the last request made.
//
// The follow calls keep their earlier results when a reply lacks the element: addResult, delResult
// and subId change only when the reply has them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceBase.h"
#include "util/Item.h"

class SubscribeService : public ServiceBase {
public:
    static constexpr int kHandle = 14;
    enum Which { kAdd = 0, kDel = 1, kList = 2, kSeen = 3 };

    SubscribeService();

    void addSubscribeWithBookId(const std::string& bookId);
    // Takes the subscription id, not the book id.
    void delSubscribeWithBookId(const std::string& subscriptionId);
    void getAllSubscribeBooks();
    void cancleUpdateWithBookId(const std::string& bookId);

    int which() const { return which_; }
    void setWhich(int which) { which_ = which; }
    // The followed books, those with unseen chapters first.
    std::vector<std::shared_ptr<Item>>& dataArray() { return dataArray_; }
    const std::optional<std::string>& addResult() const { return addResult_; }
    void setAddResult(std::optional<std::string> value) { addResult_ = std::move(value); }
    const std::optional<std::string>& delResult() const { return delResult_; }
    void setDelResult(std::optional<std::string> value) { delResult_ = std::move(value); }
    const std::optional<std::string>& subId() const { return subId_; }
    void setSubId(std::optional<std::string> value) { subId_ = std::move(value); }
    // How many listed books have unseen chapters.
    int updater_number() const { return updater_number_; }
    void setUpdater_number(int value) { updater_number_ = value; }

    // Reads a reply by which(); a text without a root element changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "SubscribeService"; }

private:
    void send(int which, const QueryParams& query);

    int which_ = 0;
    std::vector<std::shared_ptr<Item>> dataArray_;
    std::optional<std::string> addResult_;
    std::optional<std::string> delResult_;
    std::optional<std::string> subId_;
    int updater_number_ = 0;
};
