/*
 * Sends a suggestion request or a keyword request and turns the XML reply into lists of items.
 * Each request sets its handle and type_ before sendPost(); type_ then tells replyForm() which
 * root to name and parseReply() which lists to fill. The object holds a single type_, so a reply
 * has to be read before the other kind of request is sent on it.
 */
#include "bookstore/SearchService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

void SearchService::getMoreKeys(const std::string& text) {
    setHandle(kSuggestionHandle);
    type_ = 2;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) + "/qxso_capacityword.php",
                  QueryParams().add("test", "test").add("key", text));
    sendPost();
}

void SearchService::getData() {
    setHandle(1);
    type_ = 0;
    InitCommonParamsWithURL("bc_search_interface.php", QueryParams()
                                                           .add("platform", "an")
                                                           .add("key_book", "key_book")
                                                           .add("key_author", "key_author")
                                                           .add("search_book", "search_book")
                                                           .add("search_author", "search_author")
                                                           .add("search_num", "5"));
    sendPost();
}

ServiceBase::ReplyForm SearchService::replyForm() const {
    // The suggestions name their root; the hot words come under the common one.
    if (type_ == 2) return {"searchItems", {}, {}};
    return {"root", {}, {}};
}

// A missing root leaves the lists as they were. Suggestions replace the previous ones even when
// the reply holds none, since the list is cleared before the loop.
void SearchService::parseReply(const xml::Element& root) {
    if (!root) return;
    if (type_ == 2) {
        searchKey_.clear();
        for (const xml::Element& entry : root.children("item")) {
            auto item = std::make_shared<Item>();
            item->setItemTitle(entry.optionalAttribute("title"));
            searchKey_.push_back(std::move(item));
        }
        return;
    }
    // The two blocks are independent: each list is cleared only when its own block is in the
    // reply, so a reply without KeyauthorInfos refreshes the books and keeps the earlier authors.
    if (const xml::Element books = root.child("KeybookInfos")) {
        mostBookList_.clear();
        for (const xml::Element& book : books.children("Keybook")) {
            auto item = std::make_shared<SearchItem>();
            item->keyBookName = book.optionalAttribute("KeybookName");
            item->keyBookId = book.optionalAttribute("KeybookId");
            item->keyBookNumber = book.optionalAttribute("KeybookNum");
            mostBookList_.push_back(std::move(item));
        }
    }
    if (const xml::Element authors = root.child("KeyauthorInfos")) {
        mostAuthorList_.clear();
        for (const xml::Element& author : authors.children("Keyauthor")) {
            auto item = std::make_shared<SearchItem>();
            item->keyAuthorId = author.optionalAttribute("KeyauthorId");
            item->keyAuthorName = author.optionalAttribute("KeyauthorName");
            item->keyAuthorBookId = author.optionalAttribute("KeyauthorBookId");
            item->keyAuthorBookName = author.optionalAttribute("KeyauthorBookname");
            item->keyAuthorNumber = author.optionalAttribute("KeyauthorNum");
            mostAuthorList_.push_back(std::move(item));
        }
    }
}
