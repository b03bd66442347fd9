#include "bookstore/SortService.h"

#include "bookstore/ReplyAttributes.h"
#include "xml/XmlDocument.h"

using bookstore::attributeOf;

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
        item->booName = attributeOf(book, "BookName");
        item->artist = attributeOf(book, "artist");
        item->imgUrl = attributeOf(book, "imgurl");
        item->type = attributeOf(book, "ParentTypeName");
        item->bookId = attributeOf(book, "BookId");
        item->bookDescribe = attributeOf(book, "BookDescribe");
        item->renQi = attributeOf(book, "Groom");
        item->wordCount = attributeOf(book, "size");
        bookLists_.push_back(std::move(item));
    }
}
