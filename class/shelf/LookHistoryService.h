#pragma once
// The user's list of looked-at books on the server: read it, or delete books from it. The reply is
// read by the kind of the last request (type 1 list, 2 delete).
//
// Its handle is 0, which it shares with other services of that handle: an owner of several tells them
// apart by the service, not by the handle.
#include <memory>
#include <string>
#include <vector>

#include "service/ServiceBase.h"
#include "util/Item.h"

class LookHistoryService : public ServiceBase {
public:
    static constexpr int kList = 1;
    static constexpr int kDelete = 2;

    void getAllHistoryBooks();
    // The book id text is sent as given.
    void deleteBooks(const std::string& bookIds);

    std::vector<std::shared_ptr<Item>>& bookArray() { return bookArray_; }
    void setBookArray(std::vector<std::shared_ptr<Item>> value) { bookArray_ = std::move(value); }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // Whether the last delete was accepted.
    bool sucess() const { return sucess_; }
    void setSucess(bool value) { sucess_ = value; }

    // A text without a root element changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "LookHistoryService"; }

private:
    std::vector<std::shared_ptr<Item>> bookArray_;
    int type_ = 0;
    bool sucess_ = false;
};
