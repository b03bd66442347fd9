/*
 * Asks the server for the hot search books and turns the reply into item records. The constructor
 * sets the handle, getData sends the request, and parseReply fills the list and the flag.
 */
#include "bookstore/NewSearchService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

NewSearchService::NewSearchService() {
    setHandle(kHandle);
}

void NewSearchService::getData() {
    InitOptionURL(
        "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_search_interface.php",
        QueryParams().add("hotsearch_book", "hotsearch_book").add("pageIndex", "1").add("pageCount", "20"));
    sendPost();
}

ServiceBase::ReplyForm NewSearchService::replyForm() const {
    return {"root", {}, {"DetailBooks"}};
}

void NewSearchService::parseReply(const xml::Element& root) {
    // Set before the early return, so a reply without a root turns the flag false while the books
    // of an earlier reply stay in the list.
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    for (const xml::Element& books : root.children("DetailBooks")) {
        hotBookArr_.clear();
        for (const xml::Element& book : books.children("DetailBook")) {
            auto item = std::make_shared<NewSearchServiceItem>();
            item->bookName = book.optionalAttribute("bookName");
            item->bookDescription = book.optionalAttribute("bookDes");
            item->bookType = book.optionalAttribute("bookType");
            hotBookArr_.push_back(std::move(item));
        }
    }
}
