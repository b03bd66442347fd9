#include "bookstore/RankService.h"

#include "bookstore/ReplyAttributes.h"
#include "xml/XmlDocument.h"

using bookstore::attributeOf;

void RankService::getDefaultDataThePage(const std::string& item, const std::string& page) {
    setHandle(1);
    InitCommonParamsWithURL("bc_storylist.php?pagesize=40&PageType=rank&item=" + item + "&pageIndex=" + page +
                            "&cid=&need_more=2");
    sendPost();
}

void RankService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    totalCount_ = attributeOf(root, "TotalCount");
    pageCount_ = attributeOf(root, "pageCount");
    bookLists_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<RankItem>();
        item->booName = attributeOf(book, "BookName");
        item->artist = attributeOf(book, "artist");
        item->type = attributeOf(book, "ParentTypeName");
        item->imgUrl = attributeOf(book, "imgurl");
        item->bookId = attributeOf(book, "BookId");
        item->bookDescribe = attributeOf(book, "BookDescribe");
        bookLists_.push_back(std::move(item));
    }
}
