/*
 * Searches books by name, one page at a time, and turns the reply into AuthorItem objects.
 * getDataPage sends the request; parseReply then rebuilds searchBook and the totals, and
 * replyParsed tells an unreadable reply from a search that found nothing.
 */
#include "book/BookNameSearchService.h"

#include "xml/XmlElement.h"

BookNameSearchService::BookNameSearchService() = default;

void BookNameSearchService::getDataPage(const std::string& keyword, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_search.php", QueryParams()
                                                 .add("action", "name")
                                                 .add("show_cover", "1")
                                                 .add("keyword", keyword)
                                                 .add("pagesize", "20")
                                                 .add("page", page));
    sendPost();
}

ServiceBase::ReplyForm BookNameSearchService::replyForm() const {
    return {"root", {"TotalCount"}, {}};
}

void BookNameSearchService::parseReply(const xml::Element& root) {
    // List and totals are dropped before the root is tested, so a failed reply cannot show the
    // previous search's books. Each page replaces the one before it.
    searchBook.clear();
    totalCount.reset();
    pageCount.reset();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = root.optionalAttribute("TotalCount");
    pageCount = root.optionalAttribute("TotalPage");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->bookName = one.optionalAttribute("BookName");
        // Here the author goes into authorName, whereas the author search fills theAuthorName;
        // code showing both kinds of item must read the matching field.
        item->authorName = one.optionalAttribute("AuthorName");
        item->imgUrl = one.optionalAttribute("ImgUrl");
        item->booktype = one.optionalAttribute("BookType");
        item->bookId = one.optionalAttribute("BookId");
        item->description = one.optionalAttribute("Description");
        searchBook.push_back(std::move(item));
    }
}
