#include "book/AuthorNameSearchService.h"

#include "codec/Escape.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

AuthorNameSearchService::AuthorNameSearchService() = default;

void AuthorNameSearchService::getDataPage(const std::string& keyword, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_search.php?action=author&keyword=" + codec::escapeQueryValue(keyword) +
                            "&pagesize=20&page=" + codec::escapeQueryValue(page));
    sendPost();
}

void AuthorNameSearchService::parseXML(const std::string& text) {
    authorBook.clear();
    totalCount.reset();
    pageCount.reset();
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = attributeOf(root, "TotalCount");
    pageCount = attributeOf(root, "TotalPage");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->representBook = attributeOf(one, "BookName");
        item->theAuthorName = attributeOf(one, "Author");
        item->bookCount = attributeOf(one, "CountWorks");
        item->booktype = attributeOf(one, "BookType");
        item->authorId = attributeOf(one, "AuthorId");
        authorBook.push_back(std::move(item));
    }
}
