/*
 * Posts the book ids and turns the reply's Book elements into fresh bookMarkItem objects, in reply
 * order.
 */
#include "shelf/BookMarkService.h"

#include "foundation/TextValue.h"
#include "shelf/ShelfRequestParams.h"
#include "xml/XmlElement.h"

BookMarkService::BookMarkService() {
    setHandle(kHandle);
}

void BookMarkService::getAllNewMark(const std::string& bookIds) {
    InitCommonParamsWithURL("bc_get_bookinfos.php", QueryParams().addList("bookId", bookIds));
    sendPost();
}

ServiceBase::ReplyForm BookMarkService::replyForm() const {
    return {"root", {}, {}};
}

void BookMarkService::parseReply(const xml::Element& root) {
    if (!root) return;
    // Cleared only once a root is there, so a text without one keeps the earlier marks and a good
    // reply replaces them.
    markArray_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto mark = std::make_shared<bookMarkItem>();
        mark->chapternumber = fnd::intValue32(book.child("NumChapter").text());
        markArray_.push_back(std::move(mark));
    }
}
