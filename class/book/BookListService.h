#pragma once
// The readers' book lists that hold a book, from "bc_yelist.php": each list's name, description, id,
// size and its comment on the book.
//
//     bookListService_->getDataPage(bookId, "1");  // serviceFinished(2), then read bookListArr
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "service/ServiceBase.h"

class BookListItem : public fnd::Object {
public:
    std::optional<std::string> scblItemName, scblItemDescribe, scblItmeId, scblItemCount, scblItemBookdes;
    std::string className() const override { return "BookListItem"; }
};

class BookListService : public ServiceBase {
public:
    static constexpr int kHandle = 2;

    BookListService();

    void getDataPage(const std::string& bookId, const std::string& page);
    // Without an "SCBL" element the lists stay as they were and totalCount is cleared; with several,
    // the last one's lists remain. A reply that is not XML changes neither.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<BookListItem>> bookListArr;
    std::optional<std::string> totalCount;
    // Whether the last reply was XML; the more-book-lists screen shows any other reply as a failed request.
    bool replyParsed = false;

    std::string className() const override { return "BookListService"; }
};
