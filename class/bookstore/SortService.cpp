/*
 * Asks the server for one page of a category list and keeps the reply as a list that builds its
 * books on demand. The query method posts the request, replyForm has the answer read as an index,
 * and parseIndexedReply stores the list with its two totals. A SortItem is filled from its XML
 * element at the first lookup of its row.
 */
#include "bookstore/SortService.h"

#include <utility>

SortItemList::SortItemList(xml::IndexedDocument::Children books)
    : books_(std::make_shared<Books>(Books{std::move(books), {}})) {}

std::shared_ptr<SortItem> SortItemList::operator[](size_t i) const {
    // A default list has no books_ and a size of 0, so this test also guards the dereference
    // below.
    if (i >= size()) return nullptr;
    // The lookup leaves an empty slot for a new row, and the reference lets the built book fill
    // it.
    auto& made = books_->made[i];
    if (!made) {
        const xml::Element book = books_->elements[i];
        auto item = std::make_shared<SortItem>();
        item->booName = book.optionalAttribute("BookName");
        item->artist = book.optionalAttribute("artist");
        item->imgUrl = book.optionalAttribute("imgurl");
        item->type = book.optionalAttribute("ParentTypeName");
        item->bookId = book.optionalAttribute("BookId");
        item->bookDescribe = book.optionalAttribute("BookDescribe");
        item->renQi = book.optionalAttribute("Groom");
        item->wordCount = book.optionalAttribute("size");
        made = std::move(item);
    }
    return made;
}

SortService::SortService() {
    setHandle(kHandle);
}

void SortService::getDefaultDataTheCatagory_IdThePage(const std::string& item, const std::string& cid,
                                                      const std::string& page) {
    InitCommonParamsWithURL("bc_storylist.php", QueryParams()
                                                    .add("pagesize", "40")
                                                    .add("PageType", "catagory")
                                                    .add("item", item)
                                                    .add("cid", cid)
                                                    .add("pageIndex", page)
                                                    .add("need_more", "2"));
    sendPost();
}

ServiceBase::ReplyForm SortService::replyForm() const {
    // A category lists thousands of books: it is read as an index, its rows built as they are shown.
    ReplyForm form{"root", {"TotalCount"}, {}};
    form.indexed = true;
    return form;
}

void SortService::parseXML(const std::string& text) {
    parseIndexedReply(xml::IndexedDocument::parse(text));
}

void SortService::parseIndexedReply(const xml::IndexedDocument& reply) {
    // Set before the early return: after an unreadable reply the list and totals still hold the
    // previous page, so callers must check replyRead() first.
    replyRead_ = static_cast<bool>(reply);
    if (!reply) return;
    const xml::Element root = reply.root();
    if (root.hasAttribute("pageCount")) pageCount_ = root.attribute("pageCount");
    if (root.hasAttribute("TotalCount")) totalCount_ = root.attribute("TotalCount");
    bookLists_ = SortItemList(reply.children("Book"));
}
