#include "bookstore/SortService.h"

#include "xml/XmlDocument.h"

SortService::SortService() {
    setHandle(kHandle);
}

void SortService::getDefaultDataTheCatagory_IdThePage(const std::string& item, const std::string& cid,
                                                      const std::string& page) {
    InitCommonParamsWithURL("bc_storylist.php?pagesize=40&PageType=catagory&item=" + item + "&cid=" + cid +
                            "&pageIndex=" + page + "&need_more=2");
    sendPost();
}

void SortService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    if (root.hasAttribute("pageCount")) pageCount_ = root.attribute("pageCount");
    if (root.hasAttribute("TotalCount")) totalCount_ = root.attribute("TotalCount");
    bookLists_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<SortItem>();
        item->booName = book.optionalAttribute("BookName");
        item->artist = book.optionalAttribute("artist");
        item->imgUrl = book.optionalAttribute("imgurl");
        item->type = book.optionalAttribute("ParentTypeName");
        item->bookId = book.optionalAttribute("BookId");
        item->bookDescribe = book.optionalAttribute("BookDescribe");
        item->renQi = book.optionalAttribute("Groom");
        item->wordCount = book.optionalAttribute("size");
        bookLists_.push_back(std::move(item));
    }
}
