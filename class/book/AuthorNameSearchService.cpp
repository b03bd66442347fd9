/*
 * Fetches one page of authors matching a keyword and turns the reply into AuthorItem objects.
 * getDataPage only sends the request; parseReply later refills authorBook and the two totals, so
 * callers read them once the reply has been handled.
 */
#include "book/AuthorNameSearchService.h"

#include "xml/XmlElement.h"

AuthorNameSearchService::AuthorNameSearchService() = default;

void AuthorNameSearchService::getDataPage(const std::string& keyword, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_search.php", QueryParams()
                                                 .add("action", "author")
                                                 .add("keyword", keyword)
                                                 .add("pagesize", "20")
                                                 .add("page", page));
    sendPost();
}

ServiceBase::ReplyForm AuthorNameSearchService::replyForm() const {
    return {"root", {"TotalCount"}, {}};
}

void AuthorNameSearchService::parseReply(const xml::Element& root) {
    // Emptied before the root is tested, so a reply without a root leaves no authors from an
    // earlier search. Pages do not add up here: a caller gathering several must keep its own list.
    authorBook.clear();
    totalCount.reset();
    pageCount.reset();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = root.optionalAttribute("TotalCount");
    pageCount = root.optionalAttribute("TotalPage");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        // BookName and Author fill representBook and theAuthorName; bookName and authorName stay
        // unset in these items.
        item->representBook = one.optionalAttribute("BookName");
        item->theAuthorName = one.optionalAttribute("Author");
        item->bookCount = one.optionalAttribute("CountWorks");
        item->booktype = one.optionalAttribute("BookType");
        item->authorId = one.optionalAttribute("AuthorId");
        authorBook.push_back(std::move(item));
    }
}
