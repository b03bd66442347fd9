#include "book/BookNameSearchService.h"

#include "codec/Escape.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

BookNameSearchService::BookNameSearchService() = default;

void BookNameSearchService::getDataPage(const std::string& keyword, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL(
        "bc_search.php?action=name&show_cover=1&keyword=" + codec::escapeQueryValue(keyword) +
        "&pagesize=20&page=" + codec::escapeQueryValue(page));
    sendPost();
}

void BookNameSearchService::parseXML(const std::string& text) {
    searchBook.clear();
    totalCount.reset();
    pageCount.reset();
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = attributeOf(root, "TotalCount");
    pageCount = attributeOf(root, "TotalPage");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->bookName = attributeOf(one, "BookName");
        item->authorName = attributeOf(one, "AuthorName");
        item->imgUrl = attributeOf(one, "ImgUrl");
        item->booktype = attributeOf(one, "BookType");
        item->bookId = attributeOf(one, "BookId");
        item->description = attributeOf(one, "Description");
        searchBook.push_back(std::move(item));
    }
}
