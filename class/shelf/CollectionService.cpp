/*
 * Sends three kinds of collection request and reads their replies. Each public call builds its
 * query and hands it with its kind to send, which stores the kind in which_ before posting.
 * parseReply later branches on which_, not on anything in the reply, so a second call made while
 * the first is pending changes the branch the first reply would take.
 */
#include "shelf/CollectionService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

namespace {

std::string collectionUrl() {
    return "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_user_collection.php";
}

}  // namespace

CollectionService::CollectionService() {
    setHandle(kHandle);
}

void CollectionService::send(int which, const QueryParams& query) {
    which_ = which;
    InitOptionURL(collectionUrl(), query);
    sendPost();
}

void CollectionService::collectionWithBookid(const std::string& bookId) {
    send(kCollect, QueryParams()
                       .add("action", "plus")
                       .add("bookid", bookId)
                       .add("user_id", ShelfRequestParams::userId())
                       .add("session", ShelfRequestParams::session()));
}

void CollectionService::cancleCollectionwithColId(const std::string& colId) {
    send(kRemove, QueryParams()
                      .add("action", "minus")
                      .add("col_id", colId)
                      .add("user_id", ShelfRequestParams::userId())
                      .add("session", ShelfRequestParams::session()));
}

void CollectionService::getAllCollections() {
    send(kList, QueryParams()
                    .add("action", "batch_plus_minus")
                    .add("user_id", ShelfRequestParams::userId())
                    .add("session", ShelfRequestParams::session()));
}

ServiceBase::ReplyForm CollectionService::replyForm() const {
    // Every collection reply carries its code, the list too.
    return {"root", {"code"}, {}};
}

void CollectionService::parseReply(const xml::Element& root) {
    // Set before the root test, so a text that is no document leaves false here while the earlier
    // results stay.
    replyParsed_ = static_cast<bool>(root);
    if (!root) return;
    switch (which_) {
        case kCollect:
            // Both values are overwritten, so a reply without ColId leaves colid_ empty;
            // delResult_ and the list are untouched.
            addResult_ = root.optionalAttribute("code");
            colid_ = root.optionalAttribute("ColId");
            break;
        case kRemove:
            delResult_ = root.optionalAttribute("code");
            break;
        case kList:
            dataArray_.clear();
            for (const xml::Element& book : root.children("ColBook")) {
                auto item = std::make_shared<Item>();
                item->setItemId(book.optionalAttribute("bookid"));
                item->setItemTitle(book.optionalAttribute("bookname"));
                item->setAuthorname(book.optionalAttribute("author"));
                item->setTag(book.optionalAttribute("time"));
                item->setBooktype(book.optionalAttribute("booktype"));
                // bagid carries the ColId of the collection entry, the attribute a collect reply
                // stores in colid_; tag carries the time.
                item->setBagid(book.optionalAttribute("ColId"));
                dataArray_.push_back(std::move(item));
            }
            break;
        default:
            break;
    }
}
