/*
 * Fetches the books of one fixed recommendation column and keeps them as RecommendItem records;
 * getData sends the request and parseReply replaces the list.
 */
#include "bookstore/RecommendService.h"

#include "xml/XmlElement.h"

RecommendService::RecommendService() {
    setHandle(kHandle);
}

void RecommendService::getData() {
    InitCommonParamsWithURL("bc_columns_recom.php", QueryParams().add("column_id", "10156"));
    sendPost();
}

ServiceBase::ReplyForm RecommendService::replyForm() const {
    return {"root", {}, {"Book"}};
}

void RecommendService::parseReply(const xml::Element& root) {
    // Without a root the earlier list stays; a root with no books empties it.
    if (!root) return;
    recommendList_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<RecommendItem>();
        // An absent attribute leaves its field unset, and the book is still added.
        item->rebookId = book.optionalAttribute("BookId");
        item->rebookName = book.optionalAttribute("BookName");
        item->rebookDescri = book.optionalAttribute("BookDescribe");
        item->rebookImgurl = book.optionalAttribute("imgurl");
        recommendList_.push_back(std::move(item));
    }
}
