#pragma once
// Asks the server for the chapter counts of books: one bookMarkItem per "Book" of the reply, with
// only chapternumber filled.
#include <memory>
#include <string>
#include <vector>

#include "service/ServiceBase.h"
#include "store/bookMarkItem.h"

class BookMarkService : public ServiceBase {
public:
    static constexpr int kHandle = 2;

    BookMarkService();

    // The book id text is sent as given.
    void getAllNewMark(const std::string& bookIds);

    std::vector<std::shared_ptr<bookMarkItem>>& markArray() { return markArray_; }
    void setMarkArray(std::vector<std::shared_ptr<bookMarkItem>> value) { markArray_ = std::move(value); }

    // A text without a root element changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::string className() const override { return "BookMarkService"; }

private:
    std::vector<std::shared_ptr<bookMarkItem>> markArray_;
};
