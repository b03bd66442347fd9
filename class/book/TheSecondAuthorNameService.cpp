/*
 * Asks for one page of an author's works and turns the reply into AuthorItem objects. Each reply
 * replaces the list, so a caller that pages must append secondBookList to its own list before
 * asking again.
 */
#include "book/TheSecondAuthorNameService.h"

#include "xml/XmlElement.h"

TheSecondAuthorNameService::TheSecondAuthorNameService() = default;

void TheSecondAuthorNameService::getDataPage(const std::string& authorId, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_search.php", QueryParams()
                                                 .add("action", "works")
                                                 .add("show_cover", "1")
                                                 .add("author_id", authorId)
                                                 .add("page", page));
    sendPost();
}

ServiceBase::ReplyForm TheSecondAuthorNameService::replyForm() const {
    return {"root", {"TotalCount"}, {}};
}

void TheSecondAuthorNameService::parseReply(const xml::Element& root) {
    secondBookList.clear();
    totalCount.reset();
    // Set before the early return, so a reply without a root is marked unparsed while one with no
    // Book children counts as a parsed, empty page.
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    totalCount = root.optionalAttribute("TotalCount");
    for (const xml::Element& one : root.children("Book")) {
        auto item = std::make_shared<AuthorItem>();
        // Attributes are kept as optionals, so an absent one needs a fallback where it is shown.
        item->bookName = one.optionalAttribute("BookName");
        item->state = one.optionalAttribute("TypeName");
        item->imgUrl = one.optionalAttribute("ImgUrl");
        item->leibie = one.optionalAttribute("BookType");
        item->bookId = one.optionalAttribute("BookId");
        secondBookList.push_back(std::move(item));
    }
}
