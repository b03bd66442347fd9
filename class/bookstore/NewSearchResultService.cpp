#include "bookstore/NewSearchResultService.h"

#include "bookstore/ReplyAttributes.h"
#include "codec/Escape.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

using bookstore::attributeOf;

NewSearchResultService::NewSearchResultService() {
    setHandle(kHandle);
}

void NewSearchResultService::request(int which, const char* action, const std::string& keyword,
                                     const std::string& page, const std::string& size) {
    which_ = which;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) +
                  "/qxso_search_interface.php?keyword=" + codec::escapeQueryValue(keyword) +
                  "&pagesize=" + size + "&pageindex=" + page + "&action=" + action);
    sendPost();
}

void NewSearchResultService::getBookDataPageIndexPageSize(const std::string& keyword, const std::string& page,
                                                          const std::string& size) {
    request(kBookName, "bookname", keyword, page, size);
}

void NewSearchResultService::getAuthorDataPageIndexPageSize(const std::string& keyword,
                                                            const std::string& page,
                                                            const std::string& size) {
    request(kAuthor, "author", keyword, page, size);
}

void NewSearchResultService::getBookTagDataPageIndexPageSize(const std::string& keyword,
                                                             const std::string& page,
                                                             const std::string& size) {
    request(kBookTag, "booktag", keyword, page, size);
}

void NewSearchResultService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    if (which_ == kBookName) {
        bookNum_ = attributeOf(root, "booksNum");
        pageIndex__ = attributeOf(root, "pageIndex");
    }
    hasTag_ = attributeOf(root, "hastag");
    searchResultArr_.clear();
    if (which_ == kAuthor) {
        for (const xml::Element& author : root.children("Author")) {
            auto item = std::make_shared<NewSearchServiceItem>();
            item->authorId = attributeOf(author, "authorId");
            item->authorName3 = attributeOf(author, "authorName");
            item->worksNum = attributeOf(author, "worksNum");
            item->bookName3 = attributeOf(author, "bookName");
            searchResultArr_.push_back(std::move(item));
        }
        return;
    }
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<NewSearchServiceItem>();
        if (which_ == kBookTag) {
            item->bookId4 = attributeOf(book, "bookId");
            item->tags = attributeOf(book, "tags");
            item->type = attributeOf(book, "type");
            item->bookName4 = attributeOf(book, "bookName");
            item->des4 = attributeOf(book, "des");
            item->authorName4 = attributeOf(book, "authorName");
            item->src4 = attributeOf(book, "src");
            item->status4 = attributeOf(book, "status");
            item->imageUrl4 = attributeOf(book, "imageUrl");
        } else {
            item->bookId = attributeOf(book, "bookId");
            item->bookType2 = attributeOf(book, "type");
            item->bookName2 = attributeOf(book, "bookName");
            item->bookDescription2 = attributeOf(book, "des");
            item->authorName = attributeOf(book, "authorName");
            item->src = attributeOf(book, "src");
            item->status = attributeOf(book, "status");
            item->imageUrl = attributeOf(book, "imageUrl");
        }
        searchResultArr_.push_back(std::move(item));
    }
}
