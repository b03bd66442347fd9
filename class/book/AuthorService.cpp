#include "book/AuthorService.h"

#include "codec/Escape.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

AuthorService::AuthorService() {
    setHandle(kHandle);
}

void AuthorService::getDataPage(const std::string& authorId, const std::string& page) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) +
                  "/qxso_author_production.php?authorid=" + codec::escapeQueryValue(authorId) +
                  "&test=test&pageindex=" + codec::escapeQueryValue(page));
    sendPost();
}

void AuthorService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    bookList_.clear();
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    totalCount_ = attributeOf(root, "totalCount");
    totalPage_ = attributeOf(root, "totalPage");
    authorName_ = attributeOf(root, "authorName");
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->bookName = attributeOf(book, "name");
        item->state = attributeOf(book, "status");
        item->imgUrl = attributeOf(book, "imageUrl");
        item->bookId = attributeOf(book, "id");
        item->description = attributeOf(book, "des");
        item->src = attributeOf(book, "src");
        bookList_.push_back(std::move(item));
    }
}
