#include "book/BookListService.h"

#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

BookListService::BookListService() {
    setHandle(kHandle);
}

void BookListService::getDataPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL("bc_yelist.php?bookId=" + bookId + "&pageIndex=" + page);
    sendPost();
}

void BookListService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    xml::Element first = root.child("SCBL");
    totalCount = first ? attributeOf(first, "BookListCount") : std::nullopt;
    for (xml::Element scbl = first; scbl; scbl = scbl.nextSibling("SCBL")) {
        bookListArr.clear();
        for (const xml::Element& one : scbl.children("SCBLItem")) {
            auto item = std::make_shared<BookListItem>();
            item->scblItemName = attributeOf(one, "SCBLItemName");
            item->scblItemDescribe = attributeOf(one, "SCBLItemDescribe");
            item->scblItmeId = attributeOf(one, "SCBLItmeId");
            item->scblItemCount = attributeOf(one, "SCBLItemCount");
            item->scblItemBookdes = attributeOf(one, "SCBLItemBookdes");
            bookListArr.push_back(std::move(item));
        }
    }
}
