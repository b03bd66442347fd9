#include "bookstore/SearchService.h"

#include "bookstore/ReplyAttributes.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

using bookstore::attributeOf;

void SearchService::getMoreKeys(const std::string& escapedText) {
    setHandle(kSuggestionHandle);
    type_ = 2;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) +
                  "/qxso_capacityword.php?test=test&key=" + escapedText);
    sendPost();
}

void SearchService::getData() {
    setHandle(1);
    type_ = 0;
    InitCommonParamsWithURL(
        "bc_search_interface.php?platform=an&key_book=key_book&key_author=key_author&search_book=search_book"
        "&search_author=search_author&search_num=5");
    sendPost();
}

void SearchService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    if (type_ == 2) {
        searchKey_.clear();
        for (const xml::Element& entry : root.children("item")) {
            auto item = std::make_shared<Item>();
            item->setItemTitle(attributeOf(entry, "title"));
            searchKey_.push_back(std::move(item));
        }
        return;
    }
    if (const xml::Element books = root.child("KeybookInfos")) {
        mostBookList_.clear();
        for (const xml::Element& book : books.children("Keybook")) {
            auto item = std::make_shared<SearchItem>();
            item->keyBookName = attributeOf(book, "KeybookName");
            item->keyBookId = attributeOf(book, "KeybookId");
            item->keyBookNumber = attributeOf(book, "KeybookNum");
            mostBookList_.push_back(std::move(item));
        }
    }
    if (const xml::Element authors = root.child("KeyauthorInfos")) {
        mostAuthorList_.clear();
        for (const xml::Element& author : authors.children("Keyauthor")) {
            auto item = std::make_shared<SearchItem>();
            item->keyAuthorId = attributeOf(author, "KeyauthorId");
            item->keyAuthorName = attributeOf(author, "KeyauthorName");
            item->keyAuthorBookId = attributeOf(author, "KeyauthorBookId");
            item->keyAuthorBookName = attributeOf(author, "KeyauthorBookname");
            item->keyAuthorNumber = attributeOf(author, "KeyauthorNum");
            mostAuthorList_.push_back(std::move(item));
        }
    }
}
