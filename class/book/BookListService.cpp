/*
 * Requests a page of the book lists that hold a given book and stores them as BookListItem
 * objects. getDataPage sends the request, and parseReply fills bookListArr, totalCount and
 * replyParsed when the reply arrives.
 */
#include "book/BookListService.h"

#include "xml/XmlElement.h"

BookListService::BookListService() {
    setHandle(kHandle);
}

void BookListService::getDataPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL("bc_yelist.php", QueryParams().add("bookId", bookId).add("pageIndex", page));
    sendPost();
}

ServiceBase::ReplyForm BookListService::replyForm() const {
    return {"root", {}, {"SCBL"}};
}

void BookListService::parseReply(const xml::Element& root) {
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    xml::Element first = root.child("SCBL");
    // The count comes from the first SCBL element, while the lists come from the last one.
    totalCount = first ? first.optionalAttribute("BookListCount") : std::nullopt;
    for (xml::Element scbl = first; scbl; scbl = scbl.nextSibling("SCBL")) {
        // Cleared inside the loop, so the old lists go only when an SCBL element is there to
        // replace them; an empty one leaves no lists.
        bookListArr.clear();
        for (const xml::Element& one : scbl.children("SCBLItem")) {
            auto item = std::make_shared<BookListItem>();
            item->scblItemName = one.optionalAttribute("SCBLItemName");
            item->scblItemDescribe = one.optionalAttribute("SCBLItemDescribe");
            // The spelling "SCBLItmeId" is the attribute name looked up in the reply, so changing
            // it would leave the id unset.
            item->scblItmeId = one.optionalAttribute("SCBLItmeId");
            item->scblItemCount = one.optionalAttribute("SCBLItemCount");
            item->scblItemBookdes = one.optionalAttribute("SCBLItemBookdes");
            bookListArr.push_back(std::move(item));
        }
    }
}
