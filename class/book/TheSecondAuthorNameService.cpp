#include "book/TheSecondAuthorNameService.h"

#include "codec/Escape.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

TheSecondAuthorNameService::TheSecondAuthorNameService() = default;

void TheSecondAuthorNameService::getDataPage(const std::string& authorId, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_search.php?action=works&show_cover=1&author_id=" +
                            codec::escapeQueryValue(authorId) + "&page=" + codec::escapeQueryValue(page));
    sendPost();
}

void TheSecondAuthorNameService::parseXML(const std::string& text) {
    secondBookList.clear();
    totalCount.reset();
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = attributeOf(root, "TotalCount");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->bookName = attributeOf(one, "BookName");
        item->state = attributeOf(one, "TypeName");
        item->imgUrl = attributeOf(one, "ImgUrl");
        item->leibie = attributeOf(one, "BookType");
        item->bookId = attributeOf(one, "BookId");
        secondBookList.push_back(std::move(item));
    }
}
