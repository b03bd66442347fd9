#include "book/DetailBookListService.h"

#include "xml/XmlDocument.h"

DetailBookListService::DetailBookListService() = default;

void DetailBookListService::getData(const std::string& listId) {
    setHandle(1);
    InitCommonParamsWithURL("bc_yelist.php", QueryParams().add("act", "info").add("yelistid", listId));
    sendPost();
}

void DetailBookListService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    detailList.clear();
    scblItemDescribe.reset();
    name.reset();
    number.reset();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    scblItemDescribe = root.optionalAttribute("SCBLItemDescribe");
    name = root.optionalAttribute("SCBLItemName");
    number = root.optionalAttribute("SCBLItemCount");
    for (const xml::Element& one : root.children("SCBLItemChild")) {
        auto item = std::make_shared<DetailBookItem>();
        item->bookName = one.optionalAttribute("BookName");
        item->bookType = one.optionalAttribute("BookType");
        item->bookDescribe = one.optionalAttribute("BookDescribe");
        item->groom = one.optionalAttribute("Groom");
        item->bookId = one.optionalAttribute("BookId");
        item->imgurl = one.optionalAttribute("imgurl");
        item->authorName = one.optionalAttribute("artist");
        item->typeName = one.optionalAttribute("TypeName");
        detailList.push_back(std::move(item));
    }
}
