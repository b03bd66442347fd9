/*
 * Builds the two requests about the user's looked-at books and reads their replies. Each request
 * method first records its kind in type_, then sets address and fields, and posts last. replyForm
 * and parseReply go by that same type_, so it has to stay unchanged until the reply has been read.
 */
#include "shelf/LookHistoryService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

namespace {

std::string tagUrl(const std::string& page) {
    return "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/" + page;
}

}  // namespace

void LookHistoryService::getAllHistoryBooks() {
    type_ = kList;
    InitOptionURL(tagUrl("bc_book_userlook.php"), QueryParams()
                                                      .add("user_id", ShelfRequestParams::userId())
                                                      .add("session", ShelfRequestParams::session()));
    sendPost();
}

void LookHistoryService::deleteBooks(const std::string& bookIds) {
    type_ = kDelete;
    InitOptionURL(tagUrl("bc_book_deliwatch_book.php"), QueryParams()
                                                            .addList("bid", bookIds)
                                                            .add("user_id", ShelfRequestParams::userId())
                                                            .add("session", ShelfRequestParams::session()));
    sendPost();
}

// A delete reply must carry a code under "root"; a list reply needs just its "tagItems" root, so a
// list without books is still a valid one.
ServiceBase::ReplyForm LookHistoryService::replyForm() const {
    if (type_ == kDelete) return {"root", {"code"}, {}};
    return {"tagItems", {}, {}};
}

void LookHistoryService::parseReply(const xml::Element& root) {
    if (!root) return;
    if (type_ == kList) {
        // The root, then each element beside it named "tagItems"; the last one read wins.
        for (xml::Element list = root; list; list = list.nextSibling("tagItems")) {
            // Clearing here also empties the array when the list has no "item" children, so books
            // of an earlier reply do not linger.
            bookArray_.clear();
            for (const xml::Element& entry : list.children("item")) {
                auto item = std::make_shared<Item>();
                item->setItemId(entry.optionalAttribute("bookid"));
                item->setItemTitle(entry.optionalAttribute("title"));
                item->setImgurl(entry.optionalAttribute("imageurl"));
                item->setGroom(entry.optionalAttribute("number"));
                item->setBooktype(entry.optionalAttribute("tag"));
                bookArray_.push_back(std::move(item));
            }
        }
    } else if (type_ == kDelete) {
        // Any code other than the exact text "1" sets false, so an earlier success is not carried
        // over.
        sucess_ = root.attribute("code") == "1";
    }
}
