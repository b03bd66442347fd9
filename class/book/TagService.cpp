/*
 * Fetches the candidate tags of a book or saves the chosen ones, with one object serving both
 * calls. Each request method sets type_ before sending, because replyForm and parseReply go by it:
 * a reply is read as the kind of call made last.
 */
#include "book/TagService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

TagService::TagService() {
    setHandle(kHandle);
}

void TagService::getSelectData(const std::string& bookId) {
    type_ = 1;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_alttag.php",
                  QueryParams()
                      .add("bid", bookId)
                      .add("user_id", ShelfRequestParams::userId())
                      .add("session", ShelfRequestParams::session()));
    sendPost();
}

void TagService::saveTagsTags(const std::string& bookId, const std::string& tags) {
    type_ = 2;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_iwatch.php",
                  QueryParams()
                      .add("bid", bookId)
                      .add("user_id", ShelfRequestParams::userId())
                      .add("tag", tags)
                      .add("hastag", "true")
                      .add("session", ShelfRequestParams::session()));
    sendPost();
}

ServiceBase::ReplyForm TagService::replyForm() const {
    // The candidate tags list them under the root; saving them answers with a code.
    if (type_ == 2) return {"root", {"code"}, {}};
    return {"root", {}, {}};
}

void TagService::parseReply(const xml::Element& root) {
    // Lets the caller tell a reply that listed no tags from one without a root, as tagArray is
    // empty in both cases.
    replyParsed = static_cast<bool>(root);
    if (type_ == 1) {
        tagArray.clear();
        if (!root) return;
        for (const xml::Element& one : root.children("item")) {
            auto item = std::make_shared<Item>();
            item->setItemTitle(one.attribute("title"));
            tagArray.push_back(std::move(item));
        }
    } else if (type_ == 2) {
        // Just the exact text "1" counts as saved. A missing root ends the test before its
        // attribute is read.
        sucess = root && root.attribute("code") == "1";
    }
}
