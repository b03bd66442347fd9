/*
 * Sends one of three kinds of search to the same address and parses the reply by the kind that was
 * asked for. The three public getters differ only in the action and the kind they pass to request,
 * which records the kind in which_ before posting. parseReply reads it back to choose both the
 * elements to look for and the item fields to fill, so a reader of the results must check which()
 * as well.
 */
#include "bookstore/NewSearchResultService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

NewSearchResultService::NewSearchResultService() {
    setHandle(kHandle);
}

void NewSearchResultService::request(int which, const char* action, const std::string& keyword,
                                     const std::string& page, const std::string& size) {
    // The kind is kept here because parseReply receives only the root element, and this field is
    // what it goes by.
    which_ = which;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) + "/qxso_search_interface.php",
                  QueryParams()
                      .add("keyword", keyword)
                      .add("pagesize", size)
                      .add("pageindex", page)
                      .add("action", action));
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

ServiceBase::ReplyForm NewSearchResultService::replyForm() const {
    return {"root", {"hastag"}, {}};
}

void NewSearchResultService::parseReply(const xml::Element& root) {
    // Set before the early return, so that an unreadable reply also clears the flag left by an
    // earlier good one.
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    // The total and the page index are taken only from a search by name. After the other two kinds
    // they still hold what the last name search stored.
    if (which_ == kBookName) {
        bookNum_ = root.optionalAttribute("booksNum");
        pageIndexValue_ = root.optionalAttribute("pageIndex");
    }
    hasTag_ = root.optionalAttribute("hastag");
    // Cleared only once a root is present, so a failed reply keeps the previous results. Each good
    // reply replaces the list; a caller that gathers several pages must copy the items out before
    // the next one arrives.
    searchResultArr_.clear();
    if (which_ == kAuthor) {
        for (const xml::Element& author : root.children("Author")) {
            auto item = std::make_shared<NewSearchServiceItem>();
            item->authorId = author.optionalAttribute("authorId");
            item->authorName3 = author.optionalAttribute("authorName");
            item->worksNum = author.optionalAttribute("worksNum");
            item->bookName3 = author.optionalAttribute("bookName");
            searchResultArr_.push_back(std::move(item));
        }
        // Author replies end here, since their results come from Author elements and the loop
        // below reads Book elements.
        return;
    }
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<NewSearchServiceItem>();
        // The same attributes go into different fields for the two kinds of book search: a bookId
        // lands in bookId4 for a tag search and in bookId for a name search. The fields of the
        // other kind stay unset.
        if (which_ == kBookTag) {
            item->bookId4 = book.optionalAttribute("bookId");
            item->tags = book.optionalAttribute("tags");
            item->type = book.optionalAttribute("type");
            item->bookName4 = book.optionalAttribute("bookName");
            item->des4 = book.optionalAttribute("des");
            item->authorName4 = book.optionalAttribute("authorName");
            item->src4 = book.optionalAttribute("src");
            item->status4 = book.optionalAttribute("status");
            item->imageUrl4 = book.optionalAttribute("imageUrl");
        } else {
            item->bookId = book.optionalAttribute("bookId");
            item->bookType2 = book.optionalAttribute("type");
            item->bookName2 = book.optionalAttribute("bookName");
            item->bookDescription2 = book.optionalAttribute("des");
            item->authorName = book.optionalAttribute("authorName");
            item->src = book.optionalAttribute("src");
            item->status = book.optionalAttribute("status");
            item->imageUrl = book.optionalAttribute("imageUrl");
        }
        searchResultArr_.push_back(std::move(item));
    }
}
