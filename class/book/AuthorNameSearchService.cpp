#include "book/AuthorNameSearchService.h"

#include "xml/XmlDocument.h"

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

void AuthorNameSearchService::parseXML(const std::string& text) {
    authorBook.clear();
    totalCount.reset();
    pageCount.reset();
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = root.optionalAttribute("TotalCount");
    pageCount = root.optionalAttribute("TotalPage");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->representBook = one.optionalAttribute("BookName");
        item->theAuthorName = one.optionalAttribute("Author");
        item->bookCount = one.optionalAttribute("CountWorks");
        item->booktype = one.optionalAttribute("BookType");
        item->authorId = one.optionalAttribute("AuthorId");
        authorBook.push_back(std::move(item));
    }
}
