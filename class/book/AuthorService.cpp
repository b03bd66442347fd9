/*
 * Requests one page of the works of an author and keeps them as AuthorItem objects, beside the
 * totals and the author's name from the root element. getDataPage sends the request; parseReply
 * replaces the stored page when the reply comes.
 */
#include "book/AuthorService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

AuthorService::AuthorService() {
    setHandle(kHandle);
}

void AuthorService::getDataPage(const std::string& authorId, const std::string& page) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(3) + "/qxso_author_production.php",
                  QueryParams().add("authorid", authorId).add("test", "test").add("pageindex", page));
    sendPost();
}

ServiceBase::ReplyForm AuthorService::replyForm() const {
    return {"root", {"totalCount"}, {}};
}

void AuthorService::parseReply(const xml::Element& root) {
    bookList_.clear();
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    // The three root values are overwritten even when an attribute is missing, so one from an
    // earlier reply does not survive a reply that has a root.
    totalCount_ = root.optionalAttribute("totalCount");
    totalPage_ = root.optionalAttribute("totalPage");
    authorName_ = root.optionalAttribute("authorName");
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        item->bookName = book.optionalAttribute("name");
        item->state = book.optionalAttribute("status");
        item->imgUrl = book.optionalAttribute("imageUrl");
        item->bookId = book.optionalAttribute("id");
        item->description = book.optionalAttribute("des");
        // Kept for each work, as "160" marks the system's own library.
        item->src = book.optionalAttribute("src");
        bookList_.push_back(std::move(item));
    }
}
