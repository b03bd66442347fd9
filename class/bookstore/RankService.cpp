/*
 * Requests one page of a rank list and reads the reply into RankItem records plus the two counts.
 * The handle is set with each request, not in a constructor.
 */
#include "bookstore/RankService.h"

#include "xml/XmlElement.h"

// Both arguments go into the query as they come; the page size is fixed at 40, so callers choose
// only the list and the page.
void RankService::getDefaultDataThePage(const std::string& item, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_storylist.php", QueryParams()
                                                    .add("pagesize", "40")
                                                    .add("PageType", "rank")
                                                    .add("item", item)
                                                    .add("pageIndex", page)
                                                    .add("cid", "")
                                                    .add("need_more", "2"));
    sendPost();
}

ServiceBase::ReplyForm RankService::replyForm() const {
    return {"root", {"TotalCount"}, {}};
}

// A missing root leaves the books and counts of the previous reply in place.
void RankService::parseReply(const xml::Element& root) {
    if (!root) return;
    totalCount_ = root.optionalAttribute("TotalCount");
    pageCount_ = root.optionalAttribute("pageCount");
    // Each page replaces the one before it, so a caller gathering several pages has to keep the
    // earlier books itself.
    bookLists_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<RankItem>();
        item->booName = book.optionalAttribute("BookName");
        item->artist = book.optionalAttribute("artist");
        item->type = book.optionalAttribute("ParentTypeName");
        item->imgUrl = book.optionalAttribute("imgurl");
        item->bookId = book.optionalAttribute("BookId");
        item->bookDescribe = book.optionalAttribute("BookDescribe");
        bookLists_.push_back(std::move(item));
    }
}
